// The texts of the comments pane: a comment's age, the character count of
// the composer, the avatar's letter, the quote line and the failure text.
#include <QPainter>
#include <QTest>
#include <cmath>

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "music/source.h"
#include "pages/comments/avatar.h"
#include "pages/comments/comment_error.h"
#include "pages/comments/comment_time.h"
#include "pages/comments/graphemes.h"
#include "pages/comments/quote.h"
#include "ui/fonts.h"

// Mostly tables of input and expected text for free functions. The quote is the exception: it is
// also measured, wrapped and painted, so its tests depend on the loaded fonts.
class TestCommentTexts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; the quote's line breaks and heights come from font metrics.
    void initTestCase() { theme::loadFonts(); }

    void commentTime_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("expected");
        constexpr qint64 s = 1000;
        constexpr qint64 m = 60 * s;
        constexpr qint64 h = 60 * m;
        constexpr qint64 d = 24 * h;
        // A comment stamped ahead of the local clock gives a negative age, which reads as new.
        QTest::newRow("in the future") << -5 * m << "Just now";
        // The cast matters: a row's value must have exactly the column's type, and a bare 0 would
        // be an int.
        QTest::newRow("0 s") << qint64(0) << "Just now";
        QTest::newRow("59 s") << 59 * s << "Just now";
        QTest::newRow("60 s") << 60 * s << "1 min ago";
        // Units are rounded down, so the last second before the hour still reads 59 min.
        QTest::newRow("59 min 59 s") << 59 * m + 59 * s << "59 min ago";
        QTest::newRow("60 min") << 60 * m << "1 hr ago";
        QTest::newRow("23 h 59 min") << 23 * h + 59 * m << "23 hr ago";
        QTest::newRow("24 h") << 24 * h << "1d ago";
        // Relative days end here: one hour more makes 30 full days, and a date takes over.
        QTest::newRow("29 days") << 29 * d + 23 * h << "29d ago";
        // Now is 2024-07-15 12:00 local time.
        QTest::newRow("30 days, same year") << 30 * d << "6/15";
        // 15 July 2024 is day 197 of a leap year. Going back 196 days and 11 hours gives 1 January
        // at 01:00, or 00:00 where summer time is in force in July, so the year is still the same.
        QTest::newRow("start of the year") << 196 * d + 11 * h << "1/1";
        // Half a day further back it is 31 December at noon, and the year is written out.
        QTest::newRow("last year") << 197 * d << "2023-12-31";
        // 1095 days are one short of three calendar years because 29 February 2024 lies between,
        // hence the 16th. Month and day get no leading zeros.
        QTest::newRow("years ago") << 3 * 365 * d << "2021-7-16";
    }
    void commentTime()
    {
        QFETCH(qint64, ageMs);
        QFETCH(QString, expected);
        // The current time is fixed and passed in, so the expected dates hold on whatever day the
        // test runs. Local time is used because the dates shown are local ones.
        const QDateTime now(QDate(2024, 7, 15), QTime(12, 0), Qt::LocalTime);
        const AppLocalizations& en = l10n::l10nForTag(QStringLiteral("en"));
        QCOMPARE(comments::commentTime(now.toMSecsSinceEpoch() - ageMs, en, now), expected);
    }

    void noTimeGivesNoText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-1);
    }
    void noTimeGivesNoText()
    {
        QFETCH(qint64, ms);
        // A time of zero or less means that none is known, which must not turn into a date in 1970
        // or earlier.
        QCOMPARE(comments::commentTime(ms, l10n::l10nForTag(QStringLiteral("en"))), QString());
    }

    void graphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("letters") << QStringLiteral("abc") << 3;
        QTest::newRow("combining acute") << QStringLiteral("e\u0301") << 1;
        QTest::newRow("two combining marks") << QStringLiteral("a\u0308\u0323b") << 2;
        QTest::newRow("thumb with skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << 1;
        QTest::newRow("family joined by ZWJ")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466") << 1;
        QTest::newRow("flag") << QStringLiteral("\U0001F1EF\U0001F1F5") << 1;
        // Four regional indicators in a row are paired from the start, giving two characters and
        // not one or four.
        QTest::newRow("two flags") << QStringLiteral("\U0001F1EF\U0001F1F5\U0001F1F0\U0001F1F7") << 2;
        QTest::newRow("heart with variation selector") << QStringLiteral("\u2764\uFE0F") << 1;
        QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3") << 1;
        QTest::newRow("Hangul jamo") << QStringLiteral("\u1112\u1161\u11AB") << 1;
        QTest::newRow("Devanagari with vowel sign") << QStringLiteral("\u0915\u093F") << 1;
        QTest::newRow("CR LF") << QStringLiteral("\r\n") << 1;
        // The five are a letter, a thumb with its skin tone, an accented e, a blank and a Chinese
        // character.
        QTest::newRow("mixed") << QStringLiteral("a\U0001F44D\U0001F3FDe\u0301 \u6E2F") << 5;
    }
    void graphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(comments::graphemeCount(text), count);
        // A prefix of every length keeps whole characters.
        for (int n = 0; n <= count; ++n) {
            const QString prefix = comments::graphemePrefix(text, n);
            // Counting the prefix again proves that the cut fell between characters: half of a
            // joined one would not give n, or would leave a string that is no clean start of the
            // next.
            QCOMPARE(comments::graphemeCount(prefix), n);
            QVERIFY(text.startsWith(prefix));
        }
        // Asking for more than there is returns the whole text.
        QCOMPARE(comments::graphemePrefix(text, count + 1), text);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("latin") << QStringLiteral("mira") << QStringLiteral("M");
        QTest::newRow("accented") << QStringLiteral("\u00E9lan") << QStringLiteral("\u00C9");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("Chinese") << QStringLiteral("\u6797\u6D77") << QStringLiteral("\u6797");
        // Outside the basic plane: the whole character, upper-cased.
        QTest::newRow("Deseret") << QStringLiteral("\U00010428abc") << QStringLiteral("\U00010400");
        QTest::newRow("emoji") << QStringLiteral("\U0001F3A7dj") << QStringLiteral("\U0001F3A7");
    }
    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(comments::avatarInitial(name), initial);
    }

    void quoteLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a name") << QStringLiteral("Mira") << QStringLiteral("Agreed!")
                                     << QStringLiteral("@Mira\uFF1AAgreed!");
        QTest::newRow("without a name") << QString() << QStringLiteral("Agreed!") << QStringLiteral("Agreed!");
        QTest::newRow("line breaks read as blanks")
            << QStringLiteral("Li") << QStringLiteral("one\ntwo") << QStringLiteral("@Li\uFF1Aone two");
    }
    void quoteLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const comments::Quote quote(CommentQuote{name, text}, 13);
        QCOMPARE(quote.shownText(), shown);
        // At 600 px the text needs no cut, so the lines joined together must give back everything
        // shown.
        QCOMPARE(quote.lines(600).join(QString()), shown);
        // The prefix is the name plus two characters, the @ and the full-width colon: 6 for Mira.
        // Without a name there is no prefix at all.
        QCOMPARE(quote.prefixLength(), name.isEmpty() ? 0 : name.size() + 2);
    }

    void longQuoteIsCutAfterTwoLines()
    {
        const QString text = QStringLiteral("The lyrics in the second verse hit different. ").repeated(20);
        const comments::Quote quote(CommentQuote{QStringLiteral("Mira Holm"), text}, 13);
        const QStringList lines = quote.lines(300);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("@Mira Holm\uFF1AThe")));
        // The ellipsis stands at the end of the second line, where the rest of the text was
        // dropped.
        QVERIFY(lines.last().endsWith(QStringLiteral("\u2026")));
        // Two lines take more height than one.
        const comments::Quote twoLines(
            CommentQuote{QStringLiteral("Mira"),
                         QStringLiteral("The second verse hits different, the bridge even more.")},
            13);
        QCOMPARE(twoLines.lines(200).size(), 2);
        QCOMPARE(twoLines.lines(3000).size(), 1);
        // The height follows the number of lines actually used at that width, so it has to be
        // asked again when the width changes.
        QVERIFY(twoLines.heightFor(200) > twoLines.heightFor(3000));
        // A short one takes one line.
        QCOMPARE(comments::Quote(CommentQuote{QString(), QStringLiteral("Underrated.")}, 13).lines(300).size(), 1);
    }

    void quoteIsDrawnInsideItsHeight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Mira") << QStringLiteral("Agreed!");
        QTest::newRow("cut after two lines")
            << QStringLiteral("\u6797\u5C0F\u96E8") << QStringLiteral("The second verse hits different. ").repeated(12);
    }
    void quoteIsDrawnInsideItsHeight()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const comments::Quote quote(CommentQuote{name, text}, 13);
        constexpr int kWidth = 400;
        const int height = int(std::ceil(quote.heightFor(kWidth)));
        // The image is 40 px taller than the quote, so text running over the bottom edge is caught
        // instead of being clipped away.
        QImage image(kWidth, height + 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block because it must be finished before the image's
            // pixels are read.
            QPainter p(&image);
            quote.paint(p, QRectF(0, 0, kWidth, height));
        }
        // The text lies beside the bar and within the quote's height.
        int textPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            // Starts right of the bar, so the pixels counted belong to the text. The image began
            // fully transparent, so any alpha above 0 was drawn.
            for (int x = int(comments::Quote::kBarWidth) + 1; x < kWidth; ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                QVERIFY2(y < height, qPrintable(QStringLiteral("text drawn at y %1 below %2").arg(y).arg(height)));
                ++textPixels;
            }
        }
        // Without a minimum an empty drawing would pass, as it never goes below the height either.
        QVERIFY(textPixels > 50);
        // The bar runs along the whole height.
        QVERIFY(qAlpha(image.pixel(0, 1)) > 0);
        QVERIFY(qAlpha(image.pixel(0, height - 2)) > 0);
    }

    void failureText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("source message") << 0 << "Rate limited";
        QTest::newRow("source without message") << 1 << "Failed to like";
        // The text of any other exception, "network down" here, stays hidden and the fallback is
        // shown.
        QTest::newRow("other failure") << 2 << "Failed to like";
    }
    void failureText()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QString fallback = QStringLiteral("Failed to like");
        // Starts empty, so a kind that none of the branches handles fails the comparison.
        QString text;
        if (kind == 0)
            text = comments::_err(SourceError(SourceErrorKind::failed, QStringLiteral("Rate limited")), fallback);
        if (kind == 1) text = comments::_err(SourceError(SourceErrorKind::failed), fallback);
        if (kind == 2) text = comments::_err(std::runtime_error("network down"), fallback);
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(TestCommentTexts)
#include "tst_comment_texts.moc"
