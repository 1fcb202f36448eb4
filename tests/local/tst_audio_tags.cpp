/*
 * Writes audio files with known tags, reads them back with readAudioTags and compares the two. The
 * write() helper turns a Format into a file below a temporary folder and hands its path to the
 * test. Further tests cover the limits on long texts, files that cannot be read, the number parser
 * used for dates and tracks, and the loading of libavformat at run time.
 */
#include <QTemporaryDir>
#include <QTest>

#include "music/local/audio_tags.h"
#include "music/local/avformat_api.h"
#include "support/tagged_audio.h"

namespace {

// Fills the fields that the round trip compares. The back picture comes first on purpose: a reader
// that ignored the front cover flag and took the first picture would be noticed.
fixture::Tags fullTags()
{
    fixture::Tags tags;
    tags.title = QStringLiteral("Song Title");
    tags.artists = {QStringLiteral("Main Artist"), QStringLiteral("Guest")};
    tags.album = QStringLiteral("The Album");
    tags.albumArtist = QStringLiteral("Band");
    tags.date = QStringLiteral("2019-03-01");
    tags.track = 7;
    tags.disc = 2;
    tags.lyrics = QStringLiteral("[00:01.00]line");
    tags.pictures = {fixture::Picture{false, QStringLiteral("image/png"), QByteArray("back picture")},
                     fixture::Picture{true, QStringLiteral("image/jpeg"), QByteArray("front picture")}};
    return tags;
}

// WAV appears twice because it can carry two kinds of tags. The last value is a Matroska file
// under an .opus name, so its extension does not tell what it contains.
enum class Format { Mp3, Flac, WavId3v2, WavInfo, MatroskaAsOpus };

}  // namespace

// Lets Format be the type of a test column; it has to follow the enum and stand outside the
// namespace.
Q_DECLARE_METATYPE(Format)

class TestAudioTags : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns the path of the written file, or an empty string if writing failed, so callers check
    // for empty first. The name is fixed for each format, so two calls with the same format use
    // the same path.
    QString write(Format format, const fixture::Tags& tags)
    {
        bool written = false;
        QString path;
        switch (format) {
            case Format::Mp3:
                path = dir_.filePath(QStringLiteral("a.mp3"));
                written = fixture::writeAudio(path, tags);
                break;
            case Format::Flac:
                path = dir_.filePath(QStringLiteral("a.flac"));
                written = fixture::writeAudio(path, tags);
                break;
            case Format::WavId3v2:
                path = dir_.filePath(QStringLiteral("a.wav"));
                written = fixture::writeAudio(path, tags);
                break;
            case Format::WavInfo:
                // A name other than a.wav keeps the two WAV kinds apart, and the tag kind has to
                // be passed explicitly here.
                path = dir_.filePath(QStringLiteral("info.wav"));
                written = fixture::writeAudio(path, tags, fixture::WavTagKind::RiffInfo);
                break;
            case Format::MatroskaAsOpus:
                path = dir_.filePath(QStringLiteral("matroska.opus"));
                written = fixture::writeMatroska(path, tags);
                break;
        }
        return written ? path : QString();
    }

private slots:
    void readsEveryFormat_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("rich");  // album artist, disc, lyrics and pictures stored
        QTest::newRow("mp3 with ID3v2") << Format::Mp3 << true;
        QTest::newRow("flac with Vorbis comments") << Format::Flac << true;
        QTest::newRow("wav with ID3v2") << Format::WavId3v2 << true;
        // Rows that are not rich stop after the basic fields.
        QTest::newRow("wav with RIFF INFO") << Format::WavInfo << false;
        QTest::newRow("matroska named .opus") << Format::MatroskaAsOpus << true;
    }
    void readsEveryFormat()
    {
        QFETCH(Format, format);
        QFETCH(bool, rich);
        const QString path = write(format, fullTags());
        QVERIFY(!path.isEmpty());

        const auto tags = local::readAudioTags(path, true);
        QVERIFY(tags.has_value());
        QCOMPARE(tags->title, QStringLiteral("Song Title"));
        // Several artists arrive as one text, joined with "; ".
        QCOMPARE(tags->artist, QStringLiteral("Main Artist; Guest"));
        QCOMPARE(tags->album, QStringLiteral("The Album"));
        // Only the leading year is compared, so the rest of the stored date may differ between
        // formats. A missing date becomes an empty text, which gives 0 and fails.
        QCOMPARE(local::leadingNumber(tags->date.value_or(QString())), 2019);
        QCOMPARE(tags->trackNumber, 7);
        // Allows 100 ms either way around one second, as encoded frames need not end exactly on
        // the second.
        QVERIFY2(tags->durationMs >= 900 && tags->durationMs <= 1100, qPrintable(QString::number(tags->durationMs)));
        if (!rich) return;
        QCOMPARE(tags->albumArtist, QStringLiteral("Band"));
        QCOMPARE(tags->discNumber, 2);
        QCOMPARE(tags->lyrics, QStringLiteral("[00:01.00]line"));
        QCOMPARE(tags->pictures.size(), 2);
        // Looks for the flag rather than a position, so the order of the pictures is left open.
        // The check against end() has to come before front is dereferenced.
        const auto front = std::find_if(tags->pictures.begin(), tags->pictures.end(),
                                        [](const local::EmbeddedPicture& p) { return p.frontCover; });
        QVERIFY(front != tags->pictures.end());
        QCOMPARE(front->data, QByteArray("front picture"));
        QCOMPARE(front->mimeType, QStringLiteral("image/jpeg"));
    }

    void picturesOnlyWhenAsked()
    {
        // The file does hold two pictures, so an empty list shows that the second argument
        // suppressed them while the other tags were still read.
        const QString path = write(Format::Mp3, fullTags());
        const auto tags = local::readAudioTags(path, false);
        QVERIFY(tags.has_value());
        QVERIFY(tags->pictures.isEmpty());
        QCOMPARE(tags->title, QStringLiteral("Song Title"));
    }

    void performersAndMissingFields()
    {
        fixture::Tags tags;
        tags.performers = {QStringLiteral("Singer")};
        const QString path = write(Format::Flac, tags);
        const auto read = local::readAudioTags(path, true);
        QVERIFY(read.has_value());
        // A missing text is an empty optional, not an empty string, and a missing track number is
        // 0. Performers stay in their own list and do not fill in the artist; that choice is left
        // to the folder scan.
        QVERIFY(!read->title.has_value());
        QVERIFY(!read->artist.has_value());
        QCOMPARE(read->performers, QStringList{QStringLiteral("Singer")});
        QCOMPARE(read->trackNumber, 0);
        QVERIFY(read->pictures.isEmpty());
    }

    // A file made to stall the program with texts no view can show: each is
    // cut where it is read, whatever the format.
    void textTagsAreCutWhereTheyAreRead_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("mp3") << Format::Mp3;
        QTest::newRow("flac") << Format::Flac;
        QTest::newRow("matroska") << Format::MatroskaAsOpus;
    }
    void textTagsAreCutWhereTheyAreRead()
    {
        QFETCH(Format, format);
        fixture::Tags tags;
        // The texts are far longer than the limit, while the album artist is short, to show that a
        // text within the limit passes unchanged.
        tags.title = QString(20000, QLatin1Char('t'));
        tags.album = QString(20000, QLatin1Char('a'));
        tags.albumArtist = QStringLiteral("Band");
        for (int i = 0; i < 100; ++i) tags.performers.append(QStringLiteral("P%1").arg(i));
        const QString path = write(format, tags);
        QVERIFY(!path.isEmpty());
        const auto read = local::readAudioTags(path, false);
        QVERIFY(read.has_value());
        QCOMPARE(read->title->size(), local::kMaxTagChars);
        QCOMPARE(read->album->size(), local::kMaxTagChars);
        // The ellipsis counts towards the limit: the cut text has exactly kMaxTagChars characters,
        // with the mark as its last one.
        QVERIFY(read->album->endsWith(QChar(0x2026)));
        QCOMPARE(*read->albumArtist, QStringLiteral("Band"));
        // An upper bound rather than an exact count, so a format that gives back fewer entries
        // passes too.
        QVERIFY(read->performers.size() <= local::kMaxPerformers);
    }

    void unreadableFilesGiveNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("text in a flac") << QByteArray("not audio at all");
        // The length is four escaped bytes plus seven letters. The g ends the last escape because
        // it is not a hexadecimal digit.
        QTest::newRow("broken matroska") << QByteArray("\x1A\x45\xDF\xA3garbage", 11);
    }
    void unreadableFilesGiveNone()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(QStringLiteral("broken.flac"));
        QVERIFY(fixture::writeFile(path, bytes));
        // Damaged content and a missing file give the same answer: no value, and no exception.
        QVERIFY(!local::readAudioTags(path, true).has_value());
        QVERIFY(!local::readAudioTags(dir_.filePath(QStringLiteral("missing.mp3")), true).has_value());
    }

    void leadingNumbers_data()
    {
        // Leading blanks are skipped and digits are read up to the first other character, so
        // "3/12" gives 3. A text that does not start with a number gives 0, the same as an empty
        // one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("date") << "2019-03-01" << 2019;
        QTest::newRow("track of total") << "3/12" << 3;
        QTest::newRow("blank first") << " 5" << 5;
        QTest::newRow("no number") << "x3" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void leadingNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(local::leadingNumber(text), number);
    }

    // Without libavformat a Matroska file is simply not read; the scan goes on.
    void libavformatThatCannotBeLoadedSaysWhy()
    {
        QString error;
        QVERIFY(!local::loadAvformatApi(QStringLiteral("libavformat-not-installed.so.1"), error));
        QVERIFY2(error.contains(QStringLiteral("libavformat-not-installed.so.1")), qPrintable(error));
        // This library exists and loads but has no libavformat functions, so the error must name a
        // function that was not found.
        QVERIFY(!local::loadAvformatApi(QStringLiteral("libc.so.6"), error));
        QVERIFY2(error.contains(QStringLiteral("lacks av_find_input_format")), qPrintable(error));
        // The default library has to load on the machine that runs the tests.
        QVERIFY(local::avformatApi());
    }
};

QTEST_GUILESS_MAIN(TestAudioTags)
#include "tst_audio_tags.moc"
