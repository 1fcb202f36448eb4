// What a box shows of an outside text is cut before anything shapes it:
// ordinary texts show as they would uncut, texts made to cost keep only what
// the box can hold.
#include <QFontMetricsF>
#include <QTest>
#include <QTextBoundaryFinder>

#include "ui/font_coverage.h"
#include "ui/fonts.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

using theme::Ts;

namespace {

const QChar kEllipsis(0x2026);

// The piece repeated until the text has `units` UTF-16 units, never more
// and never cut inside a piece.
QString repeated(const QString& piece, qsizetype units)
{
    QString text;
    while (text.size() + piece.size() <= units) text += piece;
    return text;
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate())) return true;
        if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate())) return true;
    }
    return false;
}

}  // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::loadFonts(); }

    void ordinaryTextsShowAsTheyWouldUncut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("lines");
        const QString words = QStringLiteral("Harbour lights over the quay, ");
        QTest::newRow("words, a card's two lines") << repeated(words, 600) << 14.0 << 168.0 << 2;
        QTest::newRow("words, one line") << repeated(words, 600) << 13.0 << 120.0 << 1;
        QTest::newRow("words, a wide title") << repeated(words, 900) << 40.0 << 900.0 << 2;
        // The narrowest letters and marks of the fonts.
        QTest::newRow("narrow letters and blanks") << repeated(QStringLiteral("il.,' |"), 900) << 14.0 << 168.0 << 1;
        QTest::newRow("Arabic") << repeated(QStringLiteral("ليلة في الميناء "), 800) << 14.0 << 168.0 << 2;
        QTest::newRow("Hebrew with points") << repeated(QStringLiteral("שָׁלוֹם עֲלֵיכֶם "), 800) << 14.0 << 200.0 << 1;
        QTest::newRow("Devanagari") << repeated(QStringLiteral("क्षितिज की रोशनी "), 800) << 14.0 << 168.0 << 2;
        QTest::newRow("Thai") << repeated(QStringLiteral("แสงไฟที่ท่าเรือ "), 800) << 14.0 << 168.0 << 1;
        QTest::newRow("Chinese") << repeated(QStringLiteral("港口的灯光照亮了夜晚"), 600) << 15.0 << 200.0 << 2;
        QTest::newRow("Vietnamese") << repeated(QStringLiteral("Ánh đèn bến cảng "), 800) << 14.0 << 168.0 << 1;
        QTest::newRow("emoji between words")
            << repeated(QString::fromUtf8("Dance \xF0\x9F\x92\x83\xF0\x9F\x8F\xBD night "), 800) << 14.0 << 168.0 << 2;
        QTest::newRow("emoji only") << repeated(QString::fromUtf8("\xF0\x9F\x8C\x8A"), 800) << 14.0 << 168.0 << 2;
    }

    // The part kept reaches past everything the box can show, and one line
    // is elided exactly where the whole text would be. (A script no font
    // here shapes shows as boxes, cut or not.)
    void ordinaryTextsShowAsTheyWouldUncut()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(double, width);
        QFETCH(int, lines);
        text = theme::withShapeableCharacters(text);
        const QFont font = theme::ts(size, Ts().w(700)).font;
        const QFontMetricsF metrics(font);
        const QString cut = theme::boxCut(text, font, width, lines);
        QVERIFY2(cut.size() < text.size(), qPrintable(QString::number(cut.size())));
        QVERIFY(cut.endsWith(kEllipsis));
        const QString kept = cut.chopped(1);
        QVERIFY(text.startsWith(kept));
        QVERIFY2(metrics.horizontalAdvance(kept) > lines * width,
                 qPrintable(QStringLiteral("%1 px kept for %2 lines of %3 px")
                                .arg(metrics.horizontalAdvance(kept))
                                .arg(lines)
                                .arg(width)));
        QCOMPARE(theme::shownLine(text, font, width), metrics.elidedText(text, Qt::ElideRight, width));
        QVERIFY(theme::overfills(text, font, width, lines));
    }

    void hostileTextsKeepWhatTheBoxHolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("most");
        // Names of 1,023 units on a card: two lines of 168 px at 14 px.
        QTest::newRow("plain") << QString(1023, u'N') << qsizetype(200);
        QTest::newRow("Arabic") << repeated(QStringLiteral("مرحبا بالعالم "), 1023) << qsizetype(200);
        QString zalgo;
        for (int i = 0; zalgo.size() + 13 <= 1023; ++i) {
            zalgo += QChar(u'a' + i % 26);
            for (int k = 0; k < 12; ++k) zalgo += QChar(0x300 + (i * 7 + k * 5) % 0x70);
        }
        QTest::newRow("letters under twelve marks") << zalgo << qsizetype(720);
        QTest::newRow("direction controls") << repeated(QString::fromUtf8("\u202B"
                                                                          "ab\u2067cd\u202E"
                                                                          "ef\u2066gh\u202A"
                                                                          "ij\u2068kl"),
                                                        1023)
                                            << qsizetype(200);
        QTest::newRow("one letter under a thousand marks")
            << QStringLiteral("e") + QString(1022, QChar(0x0301)) << qsizetype(1 + theme::kMaxMarksPerCharacter + 1);
        QTest::newRow("mixed scripts")
            << repeated(QString::fromUtf8("a\u0628\u05E9\u0915\u094D\u0937\u0E01\u0E48\u4E2D\u0416\u03A9\u10D5\uD55C"
                                          "\u3042\xF0\x9F\x98\x80\uFDFA\u200F"),
                        1023)
            << qsizetype(300);
        QTest::newRow("emoji families")
            << repeated(QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7\u200D\xF0\x9F"
                                          "\x91\xA6"),
                        1023)
            << qsizetype(360);
    }

    // Whatever the text, what is kept is whole characters of it and no
    // more than the box can hold.
    void hostileTextsKeepWhatTheBoxHolds()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, most);
        const QFont font = theme::ts(14, Ts().w(700)).font;
        const QString cut = theme::boxCut(text, font, 168, 2);
        QVERIFY2(cut.size() <= most, qPrintable(QString::number(cut.size())));
        QVERIFY(!hasLoneSurrogate(cut));
        QCOMPARE(theme::boxCut(cut.chopped(1), font, 168, 2), cut.chopped(1));
    }

    // Characters that run over several units each, and so well past the
    // first units read, are kept whole up to where the box is full (two
    // lines of 168 px at 14 px hold 173 of the narrowest and 32 of the
    // widest), and a character bounded there keeps its first marks.
    void charactersLongerThanTheFirstReadStayWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString marked = QStringLiteral("a\u0301\u0302\u0303");
        QTest::newRow("letters under three marks") << repeated(marked, 1023) << marked.repeated(173);
        const QString couple = QString::fromUtf8(
            "\xF0\x9F\xA7\x91\xF0\x9F\x8F\xBB\u200D\u2764\uFE0F\u200D\xF0\x9F\x92\x8B\u200D\xF0\x9F\xA7\x91\xF0\x9F\x8F"
            "\xBC");
        QTest::newRow("couples with skin tones") << repeated(couple, 1023) << couple.repeated(32);
        // The first units read would end between the halves of an emoji
        // joined to the one before it.
        const QString family =
            QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7\u200D\xF0\x9F\x91\xA6");
        const QString accented = QStringLiteral("o\u0301\u0302").repeated(115) + QStringLiteral("b");
        QTest::newRow("a family across the first read")
            << accented + family.repeated(90) << accented + family.repeated(10);
        // The long character begins in the first units read and ends past them.
        const QString twoMarks = QStringLiteral("o\u0301\u0302");
        const QString before = twoMarks.repeated(115);
        QTest::newRow("a letter under forty marks across the first read")
            << before + QStringLiteral("e") + QString(40, QChar(0x0300)) + twoMarks.repeated(200)
            << before + QStringLiteral("e") + QString(theme::kMaxMarksPerCharacter, QChar(0x0300)) +
                   twoMarks.repeated(173 - 115 - 1);
    }

    void charactersLongerThanTheFirstReadStayWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QFont font = theme::ts(14, Ts().w(700)).font;
        QCOMPARE(theme::boxCut(text, font, 168, 2), kept + kEllipsis);
        QVERIFY(theme::overfills(text, font, 168, 2));
    }

    void charactersAreBoundedWhateverTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a name") << QStringLiteral("Quay Ensemble") << QStringLiteral("Quay Ensemble");
        QTest::newRow("Vietnamese") << QStringLiteral("Nguyễn Thị Ánh") << QStringLiteral("Nguyễn Thị Ánh");
        const QString eight(theme::kMaxMarksPerCharacter, QChar(0x0301));
        QTest::newRow("marks past a line's height")
            << QStringLiteral("a") + QString(40, QChar(0x0301)) + QStringLiteral("b")
            << QStringLiteral("a") + eight + "b";
        // The longest emoji sequences stay whole: a couple with skin tones,
        // a subdivision's flag, a keycap.
        const QString kiss = QString::fromUtf8(
            "\xF0\x9F\xA7\x91\xF0\x9F\x8F\xBB\u200D\u2764\uFE0F\u200D\xF0\x9F\x92\x8B\u200D\xF0\x9F\xA7\x91\xF0\x9F\x8F"
            "\xBC");
        const QString scotland = QString::fromUtf8(
            "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xB3\xF3\xA0\x81\xA3\xF3\xA0\x81\xB4\xF3\xA0"
            "\x81\xBF");
        const QString keycap = QString::fromUtf8("7\uFE0F\u20E3");
        QTest::newRow("emoji sequences") << kiss + scotland + keycap << kiss + scotland + keycap;
    }

    void charactersAreBoundedWhateverTheBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(theme::boundCharacters(text), kept);
        QCOMPARE(theme::boxCut(text, theme::ts(14).font, 1000, std::nullopt), kept);
    }

    // An initial shows a name's first character: whole as it is, with its
    // marks bounded like any other.
    void anInitialIsTheFirstCharacterBounded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a letter") << QStringLiteral("ada") << QStringLiteral("a");
        QTest::newRow("an accent on its letter") << QStringLiteral("e\u0301mile") << QStringLiteral("e\u0301");
        const QString family =
            QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7\u200D\xF0\x9F\x91\xA6");
        QTest::newRow("an emoji sequence") << family + family << family;
        QTest::newRow("a letter under ten thousand marks")
            << QStringLiteral("e") + QString(10000, QChar(0x0301)) + QStringLiteral("x")
            << QStringLiteral("e") + QString(theme::kMaxMarksPerCharacter, QChar(0x0301));
    }

    void anInitialIsTheFirstCharacterBounded()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(theme::firstCharacter(name), initial);
    }

    // Characters of a script that no installed font shapes reach no shaping:
    // the text engine would try every font for each size and weight before
    // it drew the boxes it draws for them. Scripts a font here shapes, and
    // the words around, stay as they are.
    void scriptsNoFontShapesShowAsBoxes_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("boxed");
        const QString box(QChar(theme::kNoFontBox));
        QTest::newRow("Devanagari") << int(QChar::Script_Devanagari) << QStringLiteral("Raag क्ष night")
                                    << QStringLiteral("Raag ") + box.repeated(3) + QStringLiteral(" night");
        QTest::newRow("Tamil") << int(QChar::Script_Tamil) << QStringLiteral("தமிழ்") << box.repeated(5);
        QTest::newRow("Khmer") << int(QChar::Script_Khmer) << QStringLiteral("ខ្មែរ ☺")
                               << box.repeated(5) + QStringLiteral(" ☺");
    }
    void scriptsNoFontShapesShowAsBoxes()
    {
        QFETCH(int, script);
        QFETCH(QString, text);
        QFETCH(QString, boxed);
        if (theme::shapeable(QChar::Script(script))) QSKIP("a font installed here shapes the script");
        const QFont font = theme::ts(14).font;
        QCOMPARE(theme::boxCut(text, font, 400, 1), boxed);
        QCOMPARE(theme::boxCut(text, font, 400, std::nullopt), boxed);
        QCOMPARE(theme::boundCharacters(text), boxed);
        QCOMPARE(theme::shownLine(text, font, 400), boxed);
        // Scripts the fonts here shape are left alone.
        QVERIFY(theme::shapeable(QChar::Script_Latin));
        QVERIFY(theme::shapeable(QChar::Script_Arabic));
        QVERIFY(theme::shapeable(QChar::Script_Thai));
        QCOMPARE(theme::boxCut(QStringLiteral("مرحبا 中"), font, 400, 1), QStringLiteral("مرحبا 中"));
    }

    // Texts a box may show whole come back as they are; a box of no width
    // keeps nothing but the ellipsis.
    void shortTextsAndEmptyBoxes()
    {
        const QFont font = theme::ts(14).font;
        for (const QString& text : {QString(), QStringLiteral("N"), QStringLiteral("Harbour Lights")})
            QCOMPARE(theme::boxCut(text, font, 168, 2), text);
        const QString long1k(1000, u'N');
        QCOMPARE(theme::boxCut(long1k, font, 0, 1).back(), kEllipsis);
        QVERIFY(theme::boxCut(long1k, font, 0, 1).size() < 40);
        QVERIFY(!theme::overfills(QStringLiteral("Harbour Lights"), font, 168, 1));
        // Blanks may hang past a line's end: they never prove a text long.
        QVERIFY(!theme::overfills(QStringLiteral("a") + QString(2000, u' ') + QStringLiteral("b"), font, 168, 1));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"
