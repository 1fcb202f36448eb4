/*
 * Pins down the text and path rules of the local library, from folding and splitting tags to album
 * folders and file URIs. Most slots are table-driven: Qt Test calls the function ending in _data
 * first, then runs the slot of the same name once per row, and QFETCH finds the values by column
 * name. A new case is therefore usually just a new row. The slots share no state, so their order
 * does not matter.
 */
#include <QTest>

#include "music/local/library_paths.h"
#include "music/local/text_forms.h"

class TestTextForms : public QObject {
    Q_OBJECT

private slots:
    void fold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Three effects in one row: the ends are trimmed, each inner run of blanks shrinks to one
        // space, and letters become lower case.
        QTest::newRow("case and blanks") << "  The   BEATLES \t"
                                         << "the beatles";
        QTest::newRow("tabs and newlines inside") << "a\t\nb"
                                                  << "a b";
        // The wide space U+3000 counts as a blank and comes out as a plain space, and lower-casing
        // reaches beyond ASCII.
        QTest::newRow("unicode space") << QString::fromUtf8("Ä\u3000Ö") << QString::fromUtf8("ä ö");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank only") << "   "
                                    << "";
        // The blanks are those of the regular-expression class \s: no U+0085,
        // but the byte-order mark and the no-break spaces.
        QTest::newRow("next line is not blank") << QString::fromUtf8("a\u0085b") << QString::fromUtf8("a\u0085b");
        QTest::newRow("byte-order mark is blank")
            << QString::fromUtf8("\uFEFFa\uFEFF\u00A0b\u202F") << QStringLiteral("a b");
        QTest::newRow("vertical tab and form feed") << "a\v\fb"
                                                    << "a b";
    }
    void fold()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(local::fold(text), folded);
    }

    void splitArtists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all separators") << QString::fromUtf8("A; B/C、D") << QStringList{"A", "B", "C", "D"};
        // The NUL is joined in as a QChar because a QString made from a plain C string would end
        // at it.
        QTest::newRow("NUL separates") << QStringLiteral("A") + QChar(0) + QStringLiteral("B") << QStringList{"A", "B"};
        // Ampersand, comma and "feat." do not split, so a name containing them stays one entry.
        QTest::newRow("ampersand stays") << "A & B" << QStringList{"A & B"};
        QTest::newRow("comma and feat stay") << "A, B feat. C" << QStringList{"A, B feat. C"};
        // Cutting at the separators leaves blank or empty pieces around A and B; those vanish, and
        // the names that remain are trimmed.
        QTest::newRow("empty parts dropped") << " ;A;; / B ;" << QStringList{"A", "B"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void splitArtists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(local::splitArtists(text), names);
    }

    void cleanTag()
    {
        // Here a NUL is removed without a replacement, while splitArtists treats it as a
        // separator. Cleaning "A", NUL, "B" before splitting would give the single name "AB".
        QCOMPARE(local::cleanTag(QStringLiteral(" a") + QChar(0) + QStringLiteral("b ")), QStringLiteral("ab"));
        // A tag with nothing left after cleaning becomes nullopt, the same result as an absent
        // tag, so callers need not test for an empty string as well.
        QCOMPARE(local::cleanTag(QString(QChar(0)) + QStringLiteral("  ")), std::nullopt);
        QCOMPARE(local::cleanTag(std::nullopt), std::nullopt);
    }

    void fieldsFromFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        // The leading "01. " goes first, then " - " divides the rest into artist and title.
        QTest::newRow("number, artist and title") << "01. Artist - Title"
                                                  << "Title"
                                                  << "Artist";
        QTest::newRow("title only") << "Title"
                                    << "Title"
                                    << "";
        // Four digits are not taken as a track number, so "2024" survives and lands in front of
        // the dash as the artist.
        QTest::newRow("four digits are no track number") << "2024 - X"
                                                         << "X"
                                                         << "2024";
        QTest::newRow("number with underscore") << "7_Song"
                                                << "Song"
                                                << "";
        // The number has to go together with its dash before the split. Splitting first would give
        // artist "12" and title "A - B".
        QTest::newRow("number with dash") << "12 - A - B"
                                          << "B"
                                          << "A";
        // Later dashes belong to the title.
        QTest::newRow("first dash splits") << "A - B - C"
                                           << "B - C"
                                           << "A";
        // With nothing in front of the dash there is no artist, so the trimmed text as a whole is
        // the title.
        QTest::newRow("dash at the start is no split") << " - X"
                                                       << "- X"
                                                       << "";
        QTest::newRow("dash without blanks") << "A-B"
                                             << "A-B"
                                             << "";
    }
    void fieldsFromFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        const local::FileNameFields fields = local::fieldsFromFileName(name);
        QCOMPARE(fields.title, title);
        QCOMPARE(fields.artist, artist);
    }

    void fnv1a_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hash");
        // With no input no hashing step runs, so the result is the 64-bit FNV-1a starting value.
        QTest::newRow("empty") << ""
                               << "cbf29ce484222325";
        QTest::newRow("ascii") << "abc"
                               << "e71fa2190541574b";
        // The character is one UTF-16 unit, 0x4E2D, and is mixed in with a single step; hashing
        // its three UTF-8 bytes would give another value.
        QTest::newRow("code unit, not bytes") << QString::fromUtf8("中") << "afada04c867f4498";
        QTest::newRow("single letter") << "a"
                                       << "af63dc4c8601ec8c";
        // The text form has a fixed width of 16 hex digits. Printed without padding, this hash
        // would have only 14.
        QTest::newRow("leading zero digits kept") << "baa"
                                                  << "0039231913392937";
    }
    void fnv1a()
    {
        QFETCH(QString, text);
        QFETCH(QString, hash);
        QCOMPARE(local::fnv1a(text), hash);
    }

    void albumDir_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dir");
        QTest::newRow("plain folder") << "/m/Album/01.flac"
                                      << "/m/Album";
        // A disc folder is skipped in favour of its parent, so the tracks of all discs of an album
        // share one folder.
        QTest::newRow("CD1") << "/m/Album/CD1/01.flac"
                             << "/m/Album";
        QTest::newRow("Disc 2") << "/m/Album/Disc 2/01.flac"
                                << "/m/Album";
        QTest::newRow("disk03 lower case") << "/m/Album/disk03/01.flac"
                                           << "/m/Album";
        // Starting with "Disc" is not enough; a number has to follow, as the next row shows too.
        QTest::newRow("not a disc folder") << "/m/Album/Discography/01.flac"
                                           << "/m/Album/Discography";
        QTest::newRow("disc without number") << "/m/Album/Disc/01.flac"
                                             << "/m/Album/Disc";
    }
    void albumDir()
    {
        QFETCH(QString, path);
        QFETCH(QString, dir);
        QCOMPARE(local::albumDir(path), dir);
    }

    void audioFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("type");
        QTest::newRow("mp3") << "a.mp3" << true << "mp3";
        QTest::newRow("upper-case FLAC") << "a.FLAC" << true << "flac";
        // The stream type is not simply the extension: mp4 maps to m4a and aifc to aiff.
        QTest::newRow("mp4 plays as m4a") << "a.mp4" << true << "m4a";
        QTest::newRow("aifc") << "a.aifc" << true << "aiff";
        QTest::newRow("ape") << "a.ape" << true << "ape";
        // The one row where the two functions disagree: the "._" prefix keeps the file out of the
        // scan, yet streamType looks at the extension alone.
        QTest::newRow("resource fork") << "._a.mp3" << false << "mp3";
        QTest::newRow("image") << "cover.jpg" << false << "";
        QTest::newRow("no extension") << "mp3" << false << "";
        // A dot at the very start does not begin an extension, so this name has none.
        QTest::newRow("dot file") << ".mp3" << false << "";
    }
    void audioFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, scanned);
        QFETCH(QString, type);
        QCOMPARE(local::isScannedAudioFile(name), scanned);
        QCOMPARE(local::streamType(QStringLiteral("/m/") + name), type);
    }

    void fileUri_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("uri");
        // The hash sign must be encoded, or a URI reader would take "1.jpg" for a fragment. The
        // third slash after "file:" is the path's own.
        QTest::newRow("blank and hash") << "/m/A b/c#1.jpg"
                                        << "file:///m/A%20b/c%231.jpg";
        QTest::newRow("brackets") << "/m/[2020] Live/01 [Intro].flac"
                                  << "file:///m/%5B2020%5D%20Live/01%20%5BIntro%5D.flac";
        QTest::newRow("characters a path keeps") << "/m/a-b_c.d~e!$&'()*+,;=:@/f"
                                                 << "file:///m/a-b_c.d~e!$&'()*+,;=:@/f";
        // The percent sign is itself encoded, so a file name containing "%20" cannot be mistaken
        // for an encoded blank.
        QTest::newRow("characters a path encodes") << "/m/%?\"<>\\^`{|}"
                                                   << "file:///m/%25%3F%22%3C%3E%5C%5E%60%7B%7C%7D";
        // Each UTF-8 byte gets its own escape, so "é" turns into %C3%A9.
        QTest::newRow("non-ASCII as UTF-8")
            << QString::fromUtf8("/m/Café/周杰伦.mp3") << "file:///m/Caf%C3%A9/%E5%91%A8%E6%9D%B0%E4%BC%A6.mp3";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileUri()
    {
        QFETCH(QString, path);
        // QTEST compares with the named column directly, which is why uri has no QFETCH.
        QTEST(local::fileUri(path), "uri");
    }
};

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_text_forms.moc"
