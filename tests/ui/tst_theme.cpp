/*
 * Checks the theme layer with Qt Test: glass colours, the spring curve, font families and their
 * fallbacks, text layout with its line limits and elision, tabular digits and accent swatches.
 * Slots ending in _data fill a table, and the slot of the same name then runs once per row. The
 * language, the swatch and the elision listener are process-wide, so the tests that switch them
 * end by putting back English, swatch 0 or no listener. Where measuring is not enough, text is
 * painted into a QImage and its pixels are counted or compared.
 */
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include "l10n/l10n.h"
#include "shell/melvanto.h"
#include "state/app_state.h"
#include "support/temp_env.h"
#include "ui/cjk_breaks.h"
#include "ui/elision_report.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/text.h"
#include "ui/text_limits.h"
#include "ui/theme.h"

using theme::F;
using theme::Ts;

// Qt Test runs the private slots in the order they are declared, within one process. A slot
// therefore starts with the language, swatch and fonts that the slots above it left behind.
class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots; the family names they ask for resolve to the program's own
    // fonts only once these are registered.
    void initTestCase() { theme::loadFonts(); }

    // The expected alpha is the smallest one that reaches the target: the channel needing the most
    // light goes to full 1.0. With a background blue of 13, surface gives (27 - 13) / (255 - 13) =
    // 0.05785 and surface2 gives (40 - 13) / 242 = 0.11157. The remaining channels are then solved
    // for that alpha.
    void glassReproducesTheTargetOverTheBackground_data()
    {
        QTest::addColumn<QRgb>("target");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("blue");
        QTest::newRow("surface") << QRgb(0xFF18181B) << 0.0578512 << 0.92437 << 1.0;
        QTest::newRow("surface2") << QRgb(0xFF242428) << 0.1115702 << 0.92186 << 1.0;
    }
    void glassReproducesTheTargetOverTheBackground()
    {
        QFETCH(QRgb, target);
        QFETCH(double, alpha);
        QFETCH(double, red);
        QFETCH(double, blue);
        const QColor glass = theme::glass(QColor::fromRgba(target));
        QVERIFY(qAbs(glass.alphaF() - alpha) < 1e-4);
        QVERIFY(qAbs(glass.redF() - red) < 1e-4);
        // There is no green column because both targets have equal red and green. A new row whose
        // red and green differ would need a column of its own.
        QVERIFY(qAbs(glass.greenF() - red) < 1e-4);
        QVERIFY(qAbs(glass.blueF() - blue) < 1e-4);
        // Painted over bg it gives the target.
        const QColor bg = QColor::fromRgba(theme::P.bg);
        // Ordinary source-over blending, done by hand: glass * a + background * (1 - a), scaled to
        // 0..255 and rounded. It must land exactly on the target's 8-bit channel, which is a
        // stricter check than the tolerances above.
        const double a = glass.alphaF();
        QCOMPARE(qRound((glass.redF() * a + bg.redF() * (1 - a)) * 255), qRed(target));
        QCOMPARE(qRound((glass.blueF() * a + bg.blueF() * (1 - a)) * 255), qBlue(target));
    }

    void glassDarkensBelowTheThresholdAndVanishesAtTheBackground()
    {
        // Target and background are equal here, so no light has to be added and the result is
        // fully transparent.
        QCOMPARE(theme::glass(QColor::fromRgba(theme::P.bg)).alpha(), 0);
        // Black is darker than bg: darkening needs full alpha.
        const QColor black = theme::glass(QColor(0, 0, 0));
        // In Qt 6 alphaF() returns a float, hence the 1.0f: QCOMPARE wants both sides to be of one
        // type.
        QCOMPARE(black.alphaF(), 1.0f);
        QCOMPARE(black.red(), 0);
    }

    // The last two rows lie outside the range that the curve accepts. They must behave like its
    // ends: a negative bounce like none, 3.0 like the strongest.
    void springCurve_data()
    {
        QTest::addColumn<double>("bounce");
        QTest::newRow("none") << 0.0;
        QTest::newRow("press") << 0.3;
        QTest::newRow("most") << 0.9;
        QTest::newRow("negative") << -0.5;
        QTest::newRow("above the clamp") << 3.0;
    }
    void springCurve()
    {
        QFETCH(double, bounce);
        const SpringCurve spring{bounce};
        // The curve must start at 0 and end at 1 whatever the bounce, or an animation would jump
        // at either end. QCOMPARE compares doubles relatively, so against 0.0 it accepts nothing
        // but zero.
        QCOMPARE(spring(0.0), 0.0);
        QCOMPARE(spring(1.0), 1.0);
        double peak = 0;
        // The peak is sampled at 1000 points from 0 to 0.999. Without bounce the curve may
        // approach 1 but not pass it; with bounce at least one sample must lie above 1.
        for (int i = 0; i < 1000; ++i) peak = std::max(peak, spring(i / 1000.0));
        if (bounce <= 0)
            QVERIFY(peak <= 1.0);
        else
            QVERIFY(peak > 1.0);
    }

    void springCurveClampsAndOvershoots()
    {
        // A fixed point on the curve: with bounce 0.3 it is already about 2% past its goal halfway
        // through. This catches a change of formula that would still satisfy the general checks in
        // springCurve.
        QVERIFY(qAbs(SpringCurve{0.3}(0.5) - 1.0196) < 1e-3);
        // The bounce is clamped to 0..0.9, so 3.0 traces the same curve as 0.9, and -1.0 the same
        // as 0. Several times are compared because the end points agree for the different bounces
        // anyway.
        for (double t : {0.05, 0.2, 0.5, 0.9}) {
            QCOMPARE(SpringCurve{3.0}(t), SpringCurve{0.9}(t));
            QCOMPARE(SpringCurve{-1.0}(t), SpringCurve{0.0}(t));
        }
    }

    void textStyleDefaults()
    {
        // Swatch 4 is chosen so that the accent differs from swatch 0. The default text colour
        // below must not follow it, while the style built with theme::accent must.
        theme::apply(4);
        const theme::TextStyle style = theme::ts(14);
        QCOMPARE(style.color, QColor(0xFFF7F7F8));
        QCOMPARE(style.font.weight(), QFont::DemiBold);
        QCOMPARE(style.font.pixelSize(), 14);
        QCOMPARE(style.font.families().first(), QStringLiteral("Archivo"));
        // The first family is the role's own font, and what follows is exactly the fallback list.
        // Qt takes a letter from the first family in this order that has it.
        QCOMPARE(style.font.families().mid(1), theme::fallbackFamilies(F::body));
        // Our Cyrillic and Greek letters and the language's CJK family, the
        // design's list, then the colour emoji font.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        // Noto Sans CJK SC stands twice on purpose: once as the CJK family chosen for English, and
        // once as an entry of the fixed list that follows.
        QCOMPARE(theme::fallbackFamilies(F::semi),
                 (QStringList{"ArchivoSemiCyrillicGreek", "Noto Sans CJK SC", "PingFang SC", "PingFang TC",
                              "Hiragino Sans GB", "Hiragino Sans", "Apple SD Gothic Neo", "Heiti SC", "Microsoft YaHei",
                              "Noto Sans CJK SC", "Noto Color Emoji"}));
        // The language decides which regional CJK font comes first, since Chinese, Japanese and
        // Korean share code points but draw them differently. zh-Hant and zh-TW both lead to TC;
        // plain zh and a language without CJK letters, such as ru, lead to SC.
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("ja")), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("ko")), QStringLiteral("Noto Sans CJK KR"));
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("zh-Hant")), QStringLiteral("Noto Sans CJK TC"));
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("zh-TW")), QStringLiteral("Noto Sans CJK TC"));
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("zh")), QStringLiteral("Noto Sans CJK SC"));
        QCOMPARE(theme::cjkFamilyFor(QStringLiteral("ru")), QStringLiteral("Noto Sans CJK SC"));
        QVERIFY(!style.tnum);
        QVERIFY(!style.height);
        // Each call in the chain overrides one default. The colour is read from theme::accent at
        // this moment, so it is swatch 4's pink, and the height is a factor that stays unset
        // unless h() is called.
        const theme::TextStyle wide = theme::ts(20, Ts().w(800).f(F::wide).c(theme::accent).tnum().h(1.5));
        QCOMPARE(wide.font.families().first(), QStringLiteral("ArchivoWide"));
        QCOMPARE(wide.font.weight(), QFont::ExtraBold);
        QCOMPARE(wide.color, QColor(0xFFFF9EB5));
        QVERIFY(wide.tnum);
        QCOMPARE(*wide.height, 1.5);
        // Later slots expect the first swatch, and the accent is global.
        theme::apply(0);
    }

    void theThreeFamiliesAreRegisteredAndUsed()
    {
        const QStringList families = QFontDatabase::families();
        for (const char* family : {"Archivo", "ArchivoSemi", "ArchivoWide"})
            QVERIFY2(families.contains(QLatin1String(family)), family);
        for (F role : {F::body, F::semi, F::wide}) {
            // QFontInfo describes the font that was actually matched, not the one requested. If a
            // family were missing, Qt would silently substitute another, and the comparison of
            // names would show it.
            const QFontInfo info(theme::ts(16, Ts().w(700).f(role)).font);
            QCOMPARE(info.family(), theme::familyOf(role));
            QCOMPARE(info.weight(), int(QFont::Bold));
        }
        // The widths really differ.
        const QString sample = QStringLiteral("Midnight Drive");
        // 1000 pixels are far more than the sample needs at size 20, so the widths are those of
        // the text itself and not of a wrapped or cut line.
        const double body = theme::tx(sample, 20).sizeFor(1000).width();
        const double semi = theme::tx(sample, 20, Ts().f(F::semi)).sizeFor(1000).width();
        const double wide = theme::tx(sample, 20, Ts().f(F::wide)).sizeFor(1000).width();
        QVERIFY(body < semi && semi < wide);
    }

    // Cyrillic, Greek and CJK letters in a label of the interface's font are
    // drawn in a font of the label's weight (for CJK the nearest Debian has)
    // and, for Cyrillic and Greek, of its size: the cap height of its Latin
    // letters. Every weight the theme uses, in every role.
    void otherScriptsMatchTheWeightAndSize_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("role");
        // Three roles, seven weights and three scripts make 63 rows, named like "Archivo 650 ru".
        // The texts end in "12" so that a part of them is drawn in the role's own font and can
        // serve as the yardstick for the other script.
        const QList<int> weights{400, 500, 600, 650, 700, 800, 900};
        for (F role : {F::body, F::semi, F::wide})
            for (int weight : weights) {
                const QString name = theme::familyOf(role) + QStringLiteral(" %1 ").arg(weight);
                QTest::newRow(qPrintable(name + "ru"))
                    << "ru"
                    << "Сохранить 12" << theme::cyrillicGreekFamilyOf(role) << weight << int(role);
                QTest::newRow(qPrintable(name + "el"))
                    << "en"
                    << "Ωmega 12" << theme::cyrillicGreekFamilyOf(role) << weight << int(role);
                QTest::newRow(qPrintable(name + "ja")) << "ja"
                                                       << "再生リスト 12"
                                                       << "Noto Sans CJK JP" << weight << int(role);
            }
    }
    void otherScriptsMatchTheWeightAndSize()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(int, role);
        l10n::syncGlobalL10n(l10n::Locale(language));
        // A bare QTextLayout is used because its glyph runs tell which font really drew which
        // letters, fallbacks included.
        QTextLayout layout(text, theme::ts(40, Ts().w(weight).f(F(role))).font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        std::optional<QRawFont> latin;
        std::optional<QRawFont> other;
        QStringList families;
        // Qt starts a new run when the font changes, so a mixed label gives at least one run for
        // each font used. Only the two families of interest are kept; the full list of names goes
        // into the failure message.
        for (const QGlyphRun& run : layout.glyphRuns()) {
            families << run.rawFont().familyName();
            if (run.rawFont().familyName() == theme::familyOf(F(role))) latin = run.rawFont();
            if (run.rawFont().familyName() == family) other = run.rawFont();
        }
        // English is restored before the first check, because a failing QVERIFY2 or QCOMPARE
        // returns from the slot at once and would leave the row's language set for what follows.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        QVERIFY2(latin && other, qPrintable(families.join(", ")));
        // The weights the fonts themselves declare (OS/2 usWeightClass).
        const auto weightOf = [](const QRawFont& font) {
            const QByteArray os2 = font.fontTable("OS/2");
            // The weight is a big-endian 16-bit number at bytes 4 and 5 of the table, after two
            // other 16-bit fields. Bytes 0x02 0xBC give 2 * 256 + 188 = 700. A missing or short
            // table gives 0, which then fails against a real weight.
            return os2.size() < 6 ? 0 : (quint8(os2[4]) << 8) | quint8(os2[5]);
        };
        if (family.startsWith(QLatin1String("Noto Sans CJK"))) {
            // The CJK fonts come in fewer weights, so a step of 100 is accepted: 700 beside 650
            // passes, 500 beside 650 does not. The test ends here for them, as their size is not
            // matched to the Latin letters.
            QVERIFY2(qAbs(weightOf(*other) - weightOf(*latin)) <= 100,
                     qPrintable(QStringLiteral("%1 beside %2").arg(weightOf(*other)).arg(weightOf(*latin))));
            return;
        }
        QCOMPARE(weightOf(*other), weightOf(*latin));
        // Half a pixel at a size of 40 leaves room for rounding but not for a fallback font with
        // visibly taller or lower capitals.
        QVERIFY2(qAbs(other->capHeight() - latin->capHeight()) <= 0.5,
                 qPrintable(QStringLiteral("%1 beside %2").arg(other->capHeight()).arg(latin->capHeight())));
    }

    void emojiInNamesAndCommentsAreDrawnInColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << QStringLiteral("Sunny Days \U0001F31E\U0001F3B8");
        // The heart is followed by U+FE0F, the selector that asks for the emoji form of a
        // character that also has a plain text form.
        QTest::newRow("comment") << QStringLiteral("this chorus \U0001F525\U0001F525 love it \u2764\uFE0F");
        // U+200D joins the two emoji around it into one picture, so the sequence has to stay
        // within one font to be shaped together.
        QTest::newRow("joined sequence") << QStringLiteral("crew \U0001F469\u200D\U0001F3A4");
    }

    void emojiInNamesAndCommentsAreDrawnInColour()
    {
        QFETCH(QString, text);
        // The emoji font comes from the system, not from the program. Without it the test has
        // nothing to check and is skipped rather than failed.
        if (!QFontDatabase::families().contains(QLatin1String(theme::kEmojiFamily)))
            QSKIP("The colour emoji font is not installed (Debian's fonts-noto-color-emoji; ./dev installs it)");
        const theme::TextStyle style = theme::ts(28, Ts().w(700));
        // The emoji come from the emoji font, the letters from ours.
        QTextLayout layout(text, style.font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun& run : layout.glyphRuns()) families << run.rawFont().familyName();
        QVERIFY2(families.contains(QLatin1String(theme::kEmojiFamily)), qPrintable(families.join(", ")));
        QVERIFY2(families.contains(QStringLiteral("Archivo")), qPrintable(families.join(", ")));

        // Drawn, they bring colour into light text on the dark background.
        const auto colourful = [](const QString& line) {
            QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor::fromRgba(theme::P.bg));
            QPainter painter(&image);
            theme::tx(line, 28, Ts().w(700)).paint(painter, QRectF(0, 0, 600, 60));
            // Ending the painter finishes the drawing before the pixels are read.
            painter.end();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Near-grey text and its smoothed edges have little saturation, and the dark
                    // background has a low value. Only pixels that are both strongly coloured and
                    // bright enough are counted, so plain text scores 0.
                    if (c.hsvSaturation() > 120 && c.value() > 90) ++count;
                }
            return count;
        };
        QVERIFY2(colourful(text) > 60, qPrintable(QString::number(colourful(text))));
        // The counter-check: if ordinary letters also scored, the threshold of 60 above would
        // prove nothing about emoji.
        QCOMPARE(colourful(QStringLiteral("Sunny Days, no emoji")), 0);
    }

    void reloadingKeepsTheProgramFonts()
    {
        // The slots after this one draw with the reloaded fonts, so a reload that lost a family
        // would also disturb them.
        theme::reloadFonts();
        QCOMPARE(theme::loadFonts(), (QStringList{"Archivo", "ArchivoSemi", "ArchivoWide"}));
    }

    void textLineLimits()
    {
        const QString text = QStringLiteral(
            "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen");
        const double width = 120;
        // Without TxOptions a text is limited to one line, and what does not fit is replaced by
        // the ellipsis U+2026.
        const QStringList single = theme::tx(text, 14).lines(width);
        QCOMPARE(single.size(), 1);
        QVERIFY(single.first().endsWith(QChar(0x2026)));

        // With a limit of two the first line breaks normally between words; only the last
        // permitted line carries the ellipsis.
        const QStringList two = theme::tx(text, 14, {}, theme::TxOptions(2)).lines(width);
        QCOMPARE(two.size(), 2);
        QVERIFY(!two.first().endsWith(QChar(0x2026)));
        QVERIFY(two.last().endsWith(QChar(0x2026)));

        // nullopt lifts the limit. Joining the lines with blanks and collapsing doubled ones must
        // give back the source text, which proves that wrapping neither drops nor repeats a word.
        const QStringList free = theme::tx(text, 14, {}, theme::TxOptions(std::nullopt)).lines(width);
        QVERIFY(free.size() > 2);
        QVERIFY(!free.join(QString()).contains(QChar(0x2026)));
        QCOMPARE(free.join(QLatin1Char(' ')).simplified(), text);

        // A text that fits is never cut, and a tiny width does not break the layout.
        QCOMPARE(theme::tx(QStringLiteral("short"), 14, {}, theme::TxOptions(2)).lines(500),
                 QStringList{QStringLiteral("short")});
        QVERIFY(!theme::tx(text, 14, {}, theme::TxOptions(3)).lines(0).isEmpty());
    }

    void longTextsAreCutToWhatTheirLinesShow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("lines");
        QTest::addColumn<qsizetype>("kept");  // -1: the whole text
        // A million characters stand for hostile or broken metadata: laying them all out would be
        // slow, so Tx shortens its text beforehand according to the number of lines it may show.
        const QString name = QString(1'000'000, u'n');
        QTest::newRow("short name") << QStringLiteral("Name") << std::optional<int>(1) << qsizetype(-1);
        QTest::newRow("name of a megabyte, one line") << name << std::optional<int>(1) << theme::kMaxLineChars;
        QTest::newRow("name of a megabyte, three lines") << name << std::optional<int>(3) << 3 * theme::kMaxLineChars;
        QTest::newRow("free lines") << name << std::optional<int>() << theme::kMaxFreeChars;
        // A cut falls between two characters: letters under three marks
        // (four units each), emoji (two units each); a single character
        // longer than the line is cut inside.
        QString marked;
        for (int i = 0; i < 2000; ++i) marked += QStringLiteral("e\u0301\u0323\u0308");
        // 255 letters of 4 units make 1020, and the ellipsis makes 1021. One more whole letter
        // would bring it to 1025.
        QTest::newRow("letters with marks") << marked << std::optional<int>(1) << qsizetype(1021);
        QString emoji;
        for (int i = 0; i < 2000; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
        // 511 emoji of 2 units make 1022, and the ellipsis makes 1023. Cutting between the two
        // units of an emoji would leave half a surrogate pair, which is not a valid character.
        QTest::newRow("emoji") << emoji << std::optional<int>(1) << qsizetype(1023);
        QTest::newRow("one letter under thousands of marks")
            << QStringLiteral("a") + QString(5000, QChar(0x0301)) << std::optional<int>(1) << theme::kMaxLineChars;
    }
    void longTextsAreCutToWhatTheirLinesShow()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, lines);
        QFETCH(qsizetype, kept);
        const theme::Tx view = theme::tx(text, 14, {}, theme::TxOptions(lines));
        if (kept < 0) {
            QCOMPARE(view.text(), text);
            return;
        }
        QCOMPARE(view.text().size(), kept);
        // The ellipsis counts towards the kept length, so the text before it is the first kept - 1
        // units of the source, unchanged.
        QCOMPARE(view.text().chopped(1), text.left(kept - 1));
        QCOMPARE(view.text().back(), QChar(0x2026));
    }

    void lineBreaksStartANewLine_data()
    {
        QTest::addColumn<QVariant>("lines");
        QTest::addColumn<QStringList>("expected");
        // An invalid QVariant stands for "no limit" in this table; the test turns it into nullopt.
        const QVariant free;
        QTest::newRow("free") << free
                              << QStringList{QStringLiteral("caches will be cleared"),
                                             QStringLiteral("and fetched again.")};
        QTest::newRow("two lines") << QVariant(2)
                                   << QStringList{QStringLiteral("caches will be cleared"),
                                                  QStringLiteral("and fetched again.")};
        // The last allowed line takes the rest, the break shown as a blank.
        QTest::newRow("cut at the break")
            << QVariant(2)
            << QStringList{QStringLiteral("one"), QStringLiteral("caches will be cleared and fetched again.")};
        QTest::newRow("one line") << QVariant(1)
                                  << QStringList{QStringLiteral("caches will be cleared and fetched again.")};
    }

    // A line break in a message starts a new line: the words on either side
    // never run together.
    void lineBreaksStartANewLine()
    {
        QFETCH(QVariant, lines);
        QFETCH(QStringList, expected);
        // The row's name selects the text, so renaming "cut at the break" here or in the table
        // alone would test the wrong message. Its text has three source lines for a limit of two.
        const QString text = QString(QTest::currentDataTag()) == QLatin1String("cut at the break")
                                 ? QStringLiteral("one\ncaches will be cleared\nand fetched again.")
                                 : QStringLiteral("caches will be cleared\nand fetched again.");
        const theme::Tx view = theme::tx(
            text, 14, {}, theme::TxOptions(lines.isValid() ? std::optional<int>(lines.toInt()) : std::nullopt));
        // At a width of 1000 these texts do not wrap by themselves, so the breaks seen are those
        // written in the message.
        QCOMPARE(view.lines(1000), expected);
        for (const QString& line : view.lines(1000)) QVERIFY(!line.contains(QStringLiteral("clearedand")));
        QCOMPARE(view.sizeFor(1000).height(), view.lineHeight() * double(expected.size()));

        // The painted text takes as many lines as it shows.
        QImage picture(1000, int(view.lineHeight() * 4), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        {
            QPainter painter(&picture);
            view.paint(painter, QRectF(0, 0, 1000, view.lineHeight() * 4));
        }
        for (int line = 0; line < 3; ++line) {
            bool inked = false;
            // The middle of the line's band: no descender or accent of a neighbour reaches it.
            for (int y = int(view.lineHeight() * (line + 0.3)); y < int(view.lineHeight() * (line + 0.7)) && !inked;
                 ++y)
                for (int x = 0; x < picture.width() && !inked; ++x) inked = qGray(picture.pixel(x, y)) > 128;
            QCOMPARE(inked, line < expected.size());
        }
    }

    // Chinese and Japanese lines break as their typesetting does: a paragraph
    // that would end on one character alone is broken into lines of even
    // length instead, and no line starts with closing punctuation; other
    // scripts keep the line breaker's breaks.
    void cjkLinesBalanceAndKeepPunctuation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("balances");
        // Real messages from the translation tables are used, so the rows follow the wording that
        // is shown to users.
        const AppLocalizations& ja = l10n::l10nForTag(QStringLiteral("ja"));
        QTest::newRow("the install prompt") << ja.pluginInstallPrompt() << 14 << true;
        QTest::newRow("the clear cache title") << ja.storageClearTitle(QStringLiteral("3.2 GB")) << 20 << true;
        QTest::newRow("simplified Chinese")
            << l10n::l10nForTag(QStringLiteral("zh")).storageClearMessage() << 14 << true;
        QTest::newRow("English keeps its breaks")
            << QStringLiteral("Paste a GitHub repository link or a plugin zip") << 14 << false;
    }
    void cjkLinesBalanceAndKeepPunctuation()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(bool, balances);
        const theme::TextStyle style = theme::ts(size, Ts().w(500));
        const QFontMetricsF metrics(style.font);
        const theme::Tx view(text, style, theme::TxOptions(std::nullopt, Qt::AlignHCenter));
        // The longest paragraph's width less its last character: the line
        // breaker alone leaves that character on a line of its own.
        QString longest;
        for (const QString& paragraph : text.split(u'\n'))
            if (metrics.horizontalAdvance(paragraph) > metrics.horizontalAdvance(longest)) longest = paragraph;
        // Just wide enough for all but the last character of the longest paragraph; rounding up
        // and adding 1 keeps that part from wrapping through a rounding error.
        const double width = std::ceil(metrics.horizontalAdvance(longest.chopped(1))) + 1;
        const QStringList lines = view.lines(width);
        const int paragraphs = int(text.count(u'\n')) + 1;
        // Only the longest paragraph is too wide, and it breaks once, hence one line more than
        // there are paragraphs. Balancing must not add a further line.
        QCOMPARE(lines.size(), paragraphs + 1);
        const QString last = lines.last();
        QCOMPARE(theme::cjk_breaks::isLoneCharacter(last), false);
        // A balanced last line fills at least a third of the width. In the English row the last
        // word alone, "zip", moves down, just as the plain line breaker would leave it.
        if (balances)
            QVERIFY2(metrics.horizontalAdvance(last) >= width / 3, qPrintable(lines.join(" | ")));
        else
            QCOMPARE(last, longest.split(u' ').last());
        // At every width no line but a paragraph's first starts with closing punctuation.
        for (double w = width; w >= width / 3; w -= 7) {
            const QStringList at = view.lines(w);
            for (int i = 1; i < at.size(); ++i)
                QVERIFY2(at[i].isEmpty() || !theme::cjk_breaks::mayNotStartLine(at[i].front().unicode()) ||
                             text.contains(QChar(u'\n') + at[i]),
                         qPrintable(at.join(" | ")));
        }
    }

    // A text painted cut is reported to the listener with its whole text;
    // one that fits, or is not painted, is not.
    void cutTextsAreReported()
    {
        QStringList heard;
        // The listener is global and holds heard by reference. A failing QVERIFY inside it leaves
        // only the lambda, in which case the text is not recorded and the final comparison fails
        // too.
        theme::setElisionListener([&heard](const QString& whole, const QString& shown) {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            heard << whole;
        });
        QImage picture(400, 100, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&picture);
            const QString longText =
                QStringLiteral("Listens only on 127.0.0.1 for external AI clients to control playback");
            // The same sentence is cut here on one line and later, lengthened, on two. Both times
            // the listener must get the whole text rather than the visible part.
            theme::tx(longText, 14).paint(painter, QRectF(0, 0, 120, 20));
            theme::tx(QStringLiteral("Fits"), 14).paint(painter, QRectF(0, 20, 120, 20));
            (void)theme::tx(QStringLiteral("Measured only, never painted"), 14).lines(20);
            theme::tx(longText + QStringLiteral(" and search"), 14, {}, theme::TxOptions(2))
                .paint(painter, QRectF(0, 40, 120, 40));
            const QFontMetricsF metrics(theme::ts(14).font);
            // elidedText does not paint, yet it reports as well when it has to cut; "Short" fits
            // into 200 pixels and stays unreported.
            QCOMPARE(theme::elidedText(metrics, QStringLiteral("Short"), 200), QStringLiteral("Short"));
            (void)theme::elidedText(metrics, QStringLiteral("A label far too long for its place"), 60);
        }
        // Cleared while heard still exists; a later cut text would otherwise call a listener that
        // refers to a destroyed list.
        theme::setElisionListener({});
        QCOMPARE(heard,
                 (QStringList{
                     QStringLiteral("Listens only on 127.0.0.1 for external AI clients to control playback"),
                     QStringLiteral("Listens only on 127.0.0.1 for external AI clients to control playback and search"),
                     QStringLiteral("A label far too long for its place")}));
    }

    void tabularDigitsHaveEqualWidths()
    {
        const QFont font = theme::ts(12, Ts().w(700)).font;
        // In a proportional font "1" is usually narrower than "8". Equal widths mean that a
        // running time does not shift as its digits change.
        QCOMPARE(theme::tabularWidth(font, QStringLiteral("1:11")), theme::tabularWidth(font, QStringLiteral("8:88")));
        const theme::Tx ones = theme::tx(QStringLiteral("1:11"), 12, Ts().tnum());
        const theme::Tx eights = theme::tx(QStringLiteral("8:88"), 12, Ts().tnum());
        QCOMPARE(ones.sizeFor(200).width(), eights.sizeFor(200).width());
    }

    // Times, counts and dates are drawn at every position tick: once the
    // font is known, drawing one again shapes nothing.
    void tabularNumbersDrawAgainWithoutShaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("time") << QStringLiteral("3:07");
        QTest::newRow("long time") << QStringLiteral("1:02:33");
        QTest::newRow("decimal") << QStringLiteral("4.5");
        QTest::newRow("count") << QStringLiteral("12/40");
        QTest::newRow("date") << QStringLiteral("2024-05-01");
    }

    void tabularNumbersDrawAgainWithoutShaping()
    {
        QFETCH(QString, text);
        const QFont font = theme::ts(13, Ts().w(700)).font;
        // Each call paints onto a fresh transparent image, so the two results can be compared
        // pixel by pixel.
        const auto draw = [&] {
            QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::white);
            theme::drawTabular(painter, QPointF(4, 20), font, text);
            return image;
        };
        const QImage first = draw();
        // The counters are reset after the first drawing, which may shape glyphs to fill the
        // cache. A longest layout of 0 afterwards means that the second drawing laid out no text
        // at all.
        theme::resetLayoutCounts();
        const QImage again = draw();
        QCOMPARE(theme::layoutCounts().longest, 0);
        QCOMPARE(again, first);
        // Two empty images would also be equal, so the picture must contain at least one visible
        // pixel.
        bool inked = false;
        for (int y = 0; y < first.height() && !inked; ++y)
            for (int x = 0; x < first.width() && !inked; ++x) inked = qAlpha(first.pixel(x, y)) > 0;
        QVERIFY(inked);
    }

    void swatchNamesFollowTheTable()
    {
        const QStringList english = theme::swatchNamesOf(l10n::l10nForTag(QStringLiteral("en")));
        // The order matters: a name's position is the index given to theme::apply, for example 2
        // for Mint.
        QCOMPARE(english, (QStringList{"Lilac", "Sky", "Mint", "Sun", "Rose", "Flame"}));
        for (const char* tag : {"de", "ja", "zh-TW"}) QCOMPARE(theme::swatchNamesOf(l10n::l10nForTag(tag)).size(), 6);
    }

    void applySetsTheDarkPaletteAndTheSwatch()
    {
        theme::apply(2);
        QCOMPARE(theme::accent, QColor(0xFF8FE3C0));
        QCOMPARE(theme::P.bg, theme::kDark.bg);
        // An index past the end takes the last swatch, Flame, so a stored setting that is out of
        // range still gives a valid accent.
        theme::apply(99);
        QCOMPARE(theme::accent, QColor(0xFFFF9A5C));
        theme::apply(0);
        QCOMPARE(theme::accent, QColor(0xFFD6B0FA));
    }

    void theRootViewAppliesTheChosenSwatch()
    {
        // Declared before root, so it is destroyed after it and outlives the application state.
        TempHome home;
        Melvanto root;
        QCOMPARE(theme::accent, QColor(0xFFD6B0FA));
        QCOMPARE(QFontInfo(root.font()).family(), QStringLiteral("Archivo"));
        // The accent is compared right after update(), without running the event loop: the root
        // view has to apply the swatch synchronously.
        root.app().update([](SessionFields& session) { session.accentIndex = 3; });
        QCOMPARE(theme::accent, QColor(0xFFF6C453));
        root.app().update([](SessionFields& session) { session.accentIndex = 0; });
        QCOMPARE(theme::accent, QColor(0xFFD6B0FA));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code is included right below;
// without it the program would not link.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
