/*
 * Checks how LRC lyrics text becomes timed lines and how translations are joined to them. The
 * first tests feed text to parseLrc() and cover line stamps, offsets and word stamps; the later
 * ones go through lyricLines(), which also merges a translation or takes lines that are already
 * structured. Results are mostly compared as short strings built by the two helpers. Times are in
 * milliseconds.
 */
#include <QHash>
#include <QTest>
#include <cstdlib>

#include "music/lrc.h"

namespace {

// "start|text|translation" per line, joined by newlines: a compact form that
// keeps the rows readable.
QString summary(const QList<LyricLine>& lines)
{
    // A line without a translation ends in a bar, as in "12500|Hello|", so a missing translation
    // stays visible.
    QStringList parts;
    for (const LyricLine& line : lines)
        parts.append(QString::number(line.start) + QLatin1Char('|') + line.text + QLatin1Char('|') + line.translation);
    return parts.join(QLatin1Char('\n'));
}

// The brackets show blanks at the edge of a word, as in "1500-2000[lo ]". A minus after the dash
// belongs to the end time: "-4000--3000[a]" runs from -4000 to -3000.
QString wordSummary(const QList<LyricWord>& words)
{
    QStringList parts;
    for (const LyricWord& word : words)
        parts.append(QStringLiteral("%1-%2[%3]").arg(word.start).arg(word.end).arg(word.text));
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class TestLrc : public QObject {
    Q_OBJECT

private slots:
    // The stamp is minutes, seconds and an optional fraction of one to three digits. Expected
    // values are in milliseconds, and the result is sorted by start.
    void parsesLines_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("expected");
        // The fraction is read as a decimal: .5 is 500 ms, so 12 s give 12500. In the next row .05
        // is 50 ms.
        QTest::newRow("one-digit fraction is tenths") << "[00:12.5]Hello"
                                                      << "12500|Hello|";
        QTest::newRow("two-digit fraction is hundredths") << "[00:12.05]x"
                                                          << "12050|x|";
        QTest::newRow("three-digit fraction") << "[00:12.123]x"
                                              << "12123|x|";
        // The second colon stands for the decimal point and does not make this hours: 1 min 2 s
        // and 03 hundredths give 60000 + 2000 + 30 = 62030.
        QTest::newRow("colon before fraction") << "[01:02:03]x"
                                               << "62030|x|";
        QTest::newRow("no fraction") << "[2:03]x"
                                     << "123000|x|";
        QTest::newRow("three-digit minutes") << "[100:00]x"
                                             << "6000000|x|";
        QTest::newRow("seconds above 59") << "[00:75.00]x"
                                          << "75000|x|";
        QTest::newRow("several stamps") << "[00:30.00][00:01.00]Chorus"
                                        << "1000|Chorus|\n30000|Chorus|";
        QTest::newRow("sorted, equal starts keep text order") << "[00:02]b\n[00:01]a\n[00:02]c"
                                                              << "1000|a|\n2000|b|\n2000|c|";
        QTest::newRow("carriage returns and blanks") << "  [00:01.00]  a b  \r\n\r\n[00:02]c\r"
                                                     << "1000|a b|\n2000|c|";
        // Four digits are too many for a fraction, letters are no time, and a stamp counts only at
        // the start of a line. Only the last line is left.
        QTest::newRow("tags, plain text and broken stamps skipped")
            << "[ti:Song]\n[ar:Someone]\nplain words\n[0:1.2345]x\n[aa:bb]y\nx[00:01]z\n[00:03]ok"
            << "3000|ok|";
        QTest::newRow("empty text kept") << "[00:04.00]"
                                         << "4000||";
        // The offset is subtracted: 1000 - 500 = 500. A negative one therefore moves the line
        // later, as in the next row.
        QTest::newRow("positive offset moves earlier") << "[offset:+500]\n[00:01.00]a"
                                                       << "500|a|";
        QTest::newRow("offset tag in capitals, negative") << "[OFFSET:-500]\n[00:01.00]a"
                                                          << "1500|a|";
        QTest::newRow("offset with blanks") << "[offset:  250 ]\n[00:01.00]a"
                                            << "750|a|";
        // 1000 - 5000 would be -4000, and a line cannot start before 0.
        QTest::newRow("offset above the stamp clamps to 0") << "[offset:5000]\n[00:01.00]a"
                                                            << "0|a|";
        QTest::newRow("offset only moves later lines") << "[00:01.00]a\n[offset:500]\n[00:02.00]b"
                                                       << "1000|a|\n1500|b|";
        // The second tag replaces the first instead of adding to it: 1000 + 100 = 1100. Added up,
        // the two offsets would cancel out and give 1000.
        QTest::newRow("later offset replaces earlier") << "[offset:100]\n[00:01.00]a\n[offset:-100]\n[00:01.00]b"
                                                       << "900|a|\n1100|b|";
        // This is the smallest 64-bit number, whose negation does not fit into 64 bits. The
        // subtraction must end at the upper limit and not wrap around.
        QTest::newRow("huge negative offset clamps to 2^31") << "[offset:-9223372036854775808]\n[00:01.00]a"
                                                             << "2147483648|a|";
        // 1000 + 2147483000 = 2147484000, just above 2147483648. The limit applies to the shifted
        // start, not only to the offset.
        QTest::newRow("start clamps to 2^31") << "[offset:-2147483000]\n[00:01.00]a"
                                              << "2147483648|a|";
    }
    void parsesLines()
    {
        QFETCH(QString, lrc);
        QFETCH(QString, expected);
        QCOMPARE(summary(lrc::parseLrc(lrc)), expected);
    }

    // The number is one above the largest signed 64-bit value. Such a tag throws for the whole
    // text, whereas its negative counterpart above still fits and is clamped.
    void offsetBeyond64BitsFails()
    {
        QVERIFY_THROWS_EXCEPTION(lrc::LrcFormatError,
                                 lrc::parseLrc(QStringLiteral("[offset:9223372036854775808]\n[00:01]a")));
    }

    void wordStamps_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        // A word ends where the next stamp begins. The closing stamp has no text, so it adds no
        // word and only ends "lo " at 2000. The word keeps its blank, while the text of the line
        // is trimmed.
        QTest::newRow("words with open last stamp") << "[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>"
                                                    << "Hello"
                                                    << "1000-1500[Hel] 1500-2000[lo ]";
        // The last word has no stamp after it, so its end is 0, which stands for open.
        QTest::newRow("text before the first word stamp dropped") << "[00:01.00]Intro <00:01.50>word"
                                                                  << "word"
                                                                  << "1500-0[word]";
        // The offset turns 1000 and 2000 into 500 and 1500. The open end must not be shifted
        // along, or 0 would become -500 and no longer mean open.
        QTest::newRow("offset shifts words, open end stays 0") << "[offset:500]\n[00:01.00]<00:01.00>a<00:02.00>b"
                                                               << "ab"
                                                               << "500-1500[a] 1500-0[b]";
        // The part "<a<" stands before the first real stamp and is dropped. "<0:1.2345>" has a
        // fraction of four digits, so it stays in the word as text.
        QTest::newRow("brackets that open no stamp are text") << "[00:01]<a<<00:01>b<0:1.2345>c<00:02>"
                                                              << "b<0:1.2345>c"
                                                              << "1000-2000[b<0:1.2345>c]";
        // Words without text are left out, but the line itself stays, as the size check in
        // wordStamps() requires.
        QTest::newRow("only empty words") << "[00:01.00]<00:01.00><00:02.00>"
                                          << ""
                                          << "";
    }
    void wordStamps()
    {
        QFETCH(QString, lrc);
        QFETCH(QString, text);
        QFETCH(QString, words);
        const QList<LyricLine> lines = lrc::parseLrc(lrc);
        // Must hold before lines[0] is used: QCOMPARE returns on failure, so an empty list is
        // never indexed.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].text, text);
        QCOMPARE(wordSummary(lines[0].words), words);
    }

    // With this many stamps on a line, handling them by recursion or by copying the rest of the
    // line each time would show in stack use or running time.
    void manyStampsOnOneLine()
    {
        // One line of 50,000 time stamps and one of 50,000 word stamps.
        QString lrc;
        for (int i = 0; i < 50000; ++i) lrc += QStringLiteral("[%1:%2]").arg(i / 60).arg(i % 60);
        // 999 minutes are 59,940,000 ms, later than the last chorus at 49,999,000. After sorting,
        // the line with the words is therefore the last of the 50,001.
        lrc += QStringLiteral("chorus\n[999:00]");
        for (int i = 0; i < 50000; ++i) lrc += QStringLiteral("<%1:%2>w").arg(i / 60).arg(i % 60);
        const QList<LyricLine> lines = lrc::parseLrc(lrc);
        QCOMPARE(lines.size(), 50001);
        for (int i = 0; i < 50000; ++i) {
            QCOMPARE(lines[i].start, qint64(i) * 1000);
            QCOMPARE(lines[i].text, QStringLiteral("chorus"));
        }
        const LyricLine& worded = lines.last();
        QCOMPARE(worded.text.size(), 50000);
        QCOMPARE(worded.words.size(), 50000);
        QCOMPARE(worded.words[49999].start, 49999 * 1000);
        // The word before the last ends where the last one starts, here at 833:19, which is 49,999
        // s.
        QCOMPARE(worded.words[49998].end, 49999 * 1000);
    }

    // The offset gives 1000 - 5000 = -4000. The line is raised to 0, but its words keep -4000 and
    // -3000, so their distances stay right. The 0 after the last word is the open end.
    void wordTimesAreNotClamped()
    {
        const QList<LyricLine> lines = lrc::parseLrc(QStringLiteral("[offset:5000]\n[00:01]<00:01>a<00:02>b"));
        QCOMPARE(lines[0].start, 0);
        QCOMPARE(wordSummary(lines[0].words), QStringLiteral("-4000--3000[a] -3000-0[b]"));
    }

    // An empty translation column means that translations can only come from repeated stamps in
    // the lyrics themselves. Otherwise the separate text is matched by start time.
    void mergesTranslations_data()
    {
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("second line under one stamp is the translation")
            << "[00:05.00]Hello\n[00:05.00]你好\n[00:06.00]Next"
            << ""
            << "5000|Hello|你好\n6000|Next|";
        // The translation belongs to the start time: b becomes the translation of a, and c, which
        // remains a line of its own, gets b as well.
        QTest::newRow("third line under one stamp stays a line") << "[00:05.00]a\n[00:05.00]b\n[00:05.00]c"
                                                                 << ""
                                                                 << "5000|a|b\n5000|c|b";
        QTest::newRow("empty text pairs with nothing") << "[00:05.00]\n[00:05.00]b"
                                                       << ""
                                                       << "5000||\n5000|b|";
        QTest::newRow("several stamps then a translated line") << "[00:01][00:09]Chorus\n[00:09]副歌"
                                                               << ""
                                                               << "1000|Chorus|\n9000|Chorus|副歌";
        // The line at 1050 is 50 ms from the entry and takes it; the one at 1200 is 200 ms away
        // and gets nothing.
        QTest::newRow("separate text, exact and near matches") << "[00:01.00]a\n[00:01.05]b\n[00:01.20]c"
                                                               << "[00:01.00]A"
                                                               << "1000|a|A\n1050|b|A\n1200|c|";
        // Both distances are exactly 100 ms, so the limit is inclusive.
        QTest::newRow("near match looks 100 ms either way") << "[00:00.90]a\n[00:02.00]b"
                                                            << "[00:01.00]A\n[00:01.90]B"
                                                            << "900|a|A\n2000|b|B";
        // Earliest means by start time and not by place in the text: the entry at 950 is written
        // second but wins over the one at 1090.
        QTest::newRow("near match takes the earliest entry in reach") << "[00:01.00]a"
                                                                      << "[00:01.09]late\n[00:00.95]early"
                                                                      << "1000|a|early";
        // "two" replaces "one", but the empty third entry does not erase it.
        QTest::newRow("later translation with the same start replaces") << "[00:01]a"
                                                                        << "[00:01]one\n[00:01]two\n[00:01]"
                                                                        << "1000|a|two";
        // With a separate translation text, a second line under the same stamp is not taken as a
        // translation. Both lines stay and share the entry.
        QTest::newRow("separate text keeps lines with equal stamps") << "[00:01]a\n[00:01]b"
                                                                     << "[00:01]A"
                                                                     << "1000|a|A\n1000|b|A";
    }
    void mergesTranslations()
    {
        QFETCH(QString, lrc);
        QFETCH(QString, translation);
        QFETCH(QString, expected);
        // The empty third member means that there are no structured lines, so the text is parsed.
        QCOMPARE(summary(lrc::lyricLines(Lyrics{lrc, translation, {}})), expected);
    }

    void nearMatchesOfManyLinesTakeTheFirstEntryInReach()
    {
        // Translation stamps that never match exactly, written out of order,
        // so that the first entry in reach is often not the nearest one.
        const auto stamp = [](qint64 ms) {
            return QStringLiteral("[%1:%2.%3]")
                .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000, 3, 10, QLatin1Char('0'));
        };
        QStringList lrcLines;
        QStringList translationLines;
        QList<std::pair<qint64, QString>> entries;  // in the order they are written
        // A fixed seed and unsigned arithmetic, which wraps at 2^32, give the same stamps on each
        // run, so a failure can be repeated.
        quint32 seed = 7;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        // Lines stand 70 ms apart from 0 to 209,930 ms, and the entries below are spread over the
        // same 210 s. A reach of 200 ms thus holds about three entries on average.
        for (qint64 i = 0; i < 3000; ++i) lrcLines.append(stamp(i * 70) + QStringLiteral("l%1").arg(i));
        for (qint64 i = 0; i < 3000; ++i) {
            const qint64 start = qint64(next() % 210'000);
            translationLines.append(stamp(start) + QStringLiteral("t%1").arg(i));
        }
        // The expected merge, found the slow way: exact entry, else the first
        // entry written within 100 ms.
        QHash<qint64, QString> exact;
        // parseLrc() returns the lines sorted, so the entries are collected by start time. Each
        // start is entered once, at its first appearance.
        for (const LyricLine& line : lrc::parseLrc(translationLines.join('\n'))) {
            if (line.text.isEmpty()) continue;
            if (!exact.contains(line.start)) entries.append({line.start, QString()});
            exact[line.start] = line.text;
        }
        // The texts are filled in only now, because a later line with the same start replaces the
        // earlier text.
        for (auto& [start, text] : entries) text = exact.value(start);

        const QList<LyricLine> merged = lrc::lyricLines(Lyrics{lrcLines.join('\n'), translationLines.join('\n'), {}});
        QCOMPARE(merged.size(), lrcLines.size());
        int near = 0;
        for (const LyricLine& line : merged) {
            QString expected = exact.value(line.start);
            if (!exact.contains(line.start)) {
                for (const auto& [start, text] : entries) {
                    // The entries are in ascending order, so the first hit is the earliest one in
                    // reach, even if a nearer one follows.
                    if (std::abs(start - line.start) <= 100) {
                        expected = text;
                        ++near;
                        break;
                    }
                }
            }
            QCOMPARE(line.translation, expected);
        }
        // Keeps the test from passing idly: more than 1000 of the 3000 lines must have gone
        // through the near match.
        QVERIFY(near > 1000);
    }

    // Both texts hold a valid stamp at 1000 ms. Getting back the single line at 42, with its own
    // translation, shows that neither was parsed or merged in.
    void structuredLinesWin()
    {
        const QList<LyricLine> lines{LyricLine{42, QStringLiteral("given"), QStringLiteral("t"), {}}};
        const Lyrics lyrics{QStringLiteral("[00:01]ignored"), QStringLiteral("[00:01]also"), lines};
        QCOMPARE(lrc::lyricLines(lyrics), lines);
    }
};

QTEST_GUILESS_MAIN(TestLrc)
#include "tst_lrc.moc"
