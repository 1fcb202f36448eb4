/*
 * Builds real folder trees, scans them with scanFolders and checks the resulting entries: which
 * files are listed, where titles and artists come from, how album artists are filled and which
 * cover each file gets. init() gives each test and each data row new music and cache paths,
 * write() puts tagged files below the music folder, and scanMusic() reads them. The rescan tests
 * wrap a first result in a LocalIndex and pass it to a second scan, to see what is reused and what
 * is read again. Others compare scans on different numbers of threads and cover odd file names and
 * folders that cannot be read.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_names.h"
#include "music/local/folder_scan.h"
#include "music/local/local_index.h"
#include "music/local/text_forms.h"
#include "support/tagged_audio.h"

using local::LocalEntry;

namespace {

// The album and album artist may be left out, which gives them empty texts. Numbers, dates,
// performers and pictures are set on the result by the tests that need them.
fixture::Tags tagged(const QString& title, const QStringList& artists, const QString& album = {},
                     const QString& albumArtist = {})
{
    fixture::Tags tags;
    tags.title = title;
    tags.artists = artists;
    tags.album = album;
    tags.albumArtist = albumArtist;
    return tags;
}

fixture::Picture picture(const QByteArray& data, bool front = true, const QString& mime = QStringLiteral("image/jpeg"))
{
    return fixture::Picture{front, mime, data};
}

QStringList titles(const QList<LocalEntry>& entries)
{
    QStringList result;
    for (const LocalEntry& entry : entries) result.append(entry.title);
    return result;
}

// Returns the first entry with the title, so titles must be unique within a test. A miss gives a
// shared empty entry, which makes the following comparison fail instead of reading past the list.
// The reference points into the list, so the list has to outlive it.
const LocalEntry& byTitle(const QList<LocalEntry>& entries, const QString& title)
{
    static const LocalEntry none;
    for (const LocalEntry& entry : entries) {
        if (entry.title == title) return entry;
    }
    return none;
}

// Sorted by name, so the listings of two folders can be compared directly.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

class TestFolderScan : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Both paths are set by init(). The music folder exists when a test starts but the cache
    // folder does not, which lets tests check whether a scan created it, or put a file in its
    // place.
    QString music_;
    QString cache_;

    QString path(const QString& relative) const { return music_ + QLatin1Char('/') + relative; }
    QString coversDir() const { return cache_ + QStringLiteral("/covers"); }

    // The path is relative to the music folder and may name folders that do not exist yet. Without
    // tags the file is still real audio, and its title has to come from its name.
    bool write(const QString& relative, const fixture::Tags& tags = {})
    {
        return fixture::writeAudio(path(relative), tags);
    }

    QList<LocalEntry> scan(const QStringList& folders) { return local::scanFolders(folders, cache_); }
    QList<LocalEntry> scanMusic() { return scan({music_}); }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // Being static, the counter keeps rising across tests and data rows, although init() runs
        // before each of them. So each run has its own numbered folder and finds no files or saved
        // covers of an earlier one.
        static int round = 0;
        const QString base = dir_.filePath(QString::number(++round));
        music_ = base + QStringLiteral("/music");
        cache_ = base + QStringLiteral("/cache");
        QVERIFY(QDir().mkpath(music_));
    }

    void nestedFoldersIndexEachFileOnce()
    {
        QVERIFY(write(QStringLiteral("b.mp3"), tagged(QStringLiteral("B"), {})));
        QVERIFY(write(QStringLiteral("Sub/a.mp3"), tagged(QStringLiteral("SubA"), {})));
        QVERIFY(write(QStringLiteral("Sub/Deeper/c.flac"), tagged(QStringLiteral("Deep"), {})));
        QVERIFY(write(QStringLiteral("a.wav"), tagged(QStringLiteral("A"), {})));
        // Lies beside the numbered folders, outside the music folder, so it is reached only
        // because it is passed to the scan.
        const QString other = dir_.filePath(QStringLiteral("other"));
        QVERIFY(fixture::writeAudio(other + QStringLiteral("/z.mp3"), tagged(QStringLiteral("Other"), {})));

        // The inner folder first: its files keep the place where it reached them.
        const QList<LocalEntry> entries = scan({path(QStringLiteral("Sub")), music_ + QStringLiteral("/./"),
                                                QStringLiteral("/no/such/folder"), other, music_});
        // Five entries for five files, although the music folder is given twice and its subfolder
        // once more. Deep and SubA lead because Sub was given first; A and B follow when the music
        // folder is reached, and its second mention adds nothing. The folder that does not exist
        // is skipped without an error.
        QCOMPARE(titles(entries), (QStringList{"Deep", "SubA", "A", "B", "Other"}));
        QCOMPARE(entries[0].path, path(QStringLiteral("Sub/Deeper/c.flac")));
        // The path is clean even though the folder was given with "/./" at its end.
        QCOMPARE(entries[2].path, path(QStringLiteral("a.wav")));
    }

    void keepsOnlyAudioFilesAndNoLinks()
    {
        // The extension counts in any case, so .MP3 is audio.
        QVERIFY(write(QStringLiteral("song.MP3"), tagged(QStringLiteral("Kept"), {})));
        // Has an audio extension, so only the leading "._" can keep it out.
        QVERIFY(fixture::writeFile(path(QStringLiteral("._song.mp3")), QByteArray("resource fork")));
        QVERIFY(fixture::writeFile(path(QStringLiteral("notes.txt")), QByteArray("text")));
        QVERIFY(fixture::writeFile(path(QStringLiteral("cover.jpg")), QByteArray("image")));
        const QString outside = dir_.filePath(QStringLiteral("outside"));
        // The link targets hold a real audio file. If links were followed, "Linked" would show up
        // in the titles, either through the folder or through the file.
        QVERIFY(fixture::writeAudio(outside + QStringLiteral("/linked.mp3"), tagged(QStringLiteral("Linked"), {})));
        QVERIFY(QFile::link(outside, path(QStringLiteral("folder link"))));
        QVERIFY(QFile::link(outside + QStringLiteral("/linked.mp3"), path(QStringLiteral("file link.mp3"))));

        QCOMPARE(titles(scanMusic()), QStringList{QStringLiteral("Kept")});
    }

    void readsTagsAndFileNames()
    {
        // The blanks around the title are there to be trimmed: the entry is looked up as "Real
        // Title".
        fixture::Tags full = tagged(QStringLiteral("  Real Title "), {QStringLiteral("Solo")}, QStringLiteral("Album"),
                                    QStringLiteral("The Band"));
        full.date = QStringLiteral("1999-12-31");
        full.track = 4;
        full.disc = 2;
        QVERIFY(write(QStringLiteral("x.wav"), full));
        // The leading track number is dropped, and the rest is split into artist and title at " -
        // ".
        QVERIFY(write(QStringLiteral("01. File Artist - File Title.flac")));
        QVERIFY(write(QStringLiteral("Just A Title.flac")));
        // Four digits are not taken for a track number, so 2024 stays as the artist.
        QVERIFY(write(QStringLiteral("2024 - X.mp3")));
        // A file whose tags cannot be read is still listed. Its name gives "Broken" as artist and
        // "Name" as title once the number 09 is dropped, and its length is 0.
        QVERIFY(fixture::writeFile(path(QStringLiteral("09 - Broken - Name.mp3")), QByteArray("no audio")));

        const QList<LocalEntry> entries = scanMusic();
        QCOMPARE(entries.size(), 5);
        const LocalEntry& real = byTitle(entries, QStringLiteral("Real Title"));
        QCOMPARE(real.artists, QStringList{QStringLiteral("Solo")});
        QCOMPARE(real.album, QStringLiteral("Album"));
        QCOMPARE(real.albumArtist, QStringLiteral("The Band"));
        QCOMPARE(real.year, 1999);
        QCOMPARE(real.trackNumber, 4);
        QCOMPARE(real.discNumber, 2);
        QCOMPARE(real.durationMs, 1000);
        const qint64 modified = QFileInfo(real.path).lastModified().toMSecsSinceEpoch();
        // The entry keeps its time in microseconds while Qt gives milliseconds, hence the division
        // by 1000.
        QCOMPARE(real.modified / 1000, modified);

        QCOMPARE(byTitle(entries, QStringLiteral("File Title")).artists, QStringList{QStringLiteral("File Artist")});
        QCOMPARE(byTitle(entries, QStringLiteral("Just A Title")).artists, QStringList{});
        QCOMPARE(byTitle(entries, QStringLiteral("X")).artists, QStringList{QStringLiteral("2024")});
        const LocalEntry& broken = byTitle(entries, QStringLiteral("Name"));
        QCOMPARE(broken.artists, QStringList{QStringLiteral("Broken")});
        QCOMPARE(broken.album, QString());
        QCOMPARE(broken.durationMs, 0);
    }

    void splitsArtists()
    {
        // Three separators in one tag: the semicolon, the slash and the ideographic comma. The
        // ampersand in the next file does not split, because it is often part of a band's name.
        QVERIFY(write(QStringLiteral("1.mp3"), tagged(QStringLiteral("Split"), {QString::fromUtf8("A; B/C、D")})));
        QVERIFY(write(QStringLiteral("2.mp3"), tagged(QStringLiteral("Amp"), {QStringLiteral("A & B")})));
        QVERIFY(write(QStringLiteral("3.flac"),
                      tagged(QStringLiteral("Multi"), {QStringLiteral("X"), QStringLiteral("Y/Z")})));
        fixture::Tags performers = tagged(QStringLiteral("Performers"), {});
        // With no artist tag, the performers take its place and are split in the same way.
        performers.performers = {QStringLiteral("P1; P2")};
        QVERIFY(write(QStringLiteral("4.flac"), performers));
        // The title comes from the tag and the artist from the file name: each field falls back by
        // itself.
        QVERIFY(write(QStringLiteral("Name Artist - Tagged.flac"), tagged(QStringLiteral("Tagged"), {})));
        // An album artist is not used as the artist of the track; without other sources the list
        // stays empty.
        QVERIFY(write(QStringLiteral("6.flac"),
                      tagged(QStringLiteral("Album only"), {}, QStringLiteral("Alb"), QStringLiteral("AA"))));

        const QList<LocalEntry> entries = scanMusic();
        QCOMPARE(byTitle(entries, QStringLiteral("Split")).artists, (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(byTitle(entries, QStringLiteral("Amp")).artists, QStringList{"A & B"});
        QCOMPARE(byTitle(entries, QStringLiteral("Multi")).artists, (QStringList{"X", "Y", "Z"}));
        QCOMPARE(byTitle(entries, QStringLiteral("Performers")).artists, (QStringList{"P1", "P2"}));
        QCOMPARE(byTitle(entries, QStringLiteral("Tagged")).artists, QStringList{"Name Artist"});
        QCOMPARE(byTitle(entries, QStringLiteral("Album only")).artists, QStringList{});
    }

    void albumArtistOnlyWithAnAlbum()
    {
        QVERIFY(write(QStringLiteral("a.mp3"),
                      tagged(QStringLiteral("T"), {QStringLiteral("A")}, {}, QStringLiteral("AA"))));
        // The file does have an album artist tag, but it is dropped because there is no album for
        // it to belong to.
        QCOMPARE(scanMusic().front().albumArtist, QString());
    }

    void discFoldersFormOneAlbum()
    {
        const QString album = QStringLiteral("Double");
        QVERIFY(
            write(QStringLiteral("Double/CD1/1.mp3"), tagged(QStringLiteral("1"), {QStringLiteral("Guest")}, album)));
        QVERIFY(write(QStringLiteral("Double/CD1/2.mp3"),
                      tagged(QStringLiteral("2"), {QStringLiteral("Main; Guest")}, album)));
        QVERIFY(
            write(QStringLiteral("Double/Disc 2/1.mp3"), tagged(QStringLiteral("3"), {QStringLiteral("Main")}, album)));
        // Has no artist, so it adds nothing to the count, but it still receives the album artist
        // of its group.
        QVERIFY(write(QStringLiteral("Double/Disc 2/2.mp3"), tagged(QStringLiteral("4"), {}, album)));
        // Same album name in another folder: a group of its own.
        QVERIFY(
            write(QStringLiteral("Elsewhere/1.mp3"), tagged(QStringLiteral("5"), {QStringLiteral("Other")}, album)));

        const QList<LocalEntry> entries = scanMusic();
        // Folders such as CD1 and "Disc 2" count as part of their parent, so the four files form
        // one group. Only the first artist of each file counts: Guest once and Main twice, so Main
        // wins. If second artists counted too, Guest would reach two as well and win the tie by
        // coming first.
        for (const QString& title :
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")})
            QCOMPARE(byTitle(entries, title).albumArtist, QStringLiteral("Main"));
        QCOMPARE(byTitle(entries, QStringLiteral("5")).albumArtist, QStringLiteral("Other"));
        // The same album artist and album name give the same id, so both discs open as one album.
        QCOMPARE(local::albumId(byTitle(entries, QStringLiteral("1"))),
                 local::albumId(byTitle(entries, QStringLiteral("4"))));
    }

    void albumArtistRule_data()
    {
        QTest::addColumn<QStringList>("firstArtists");  // "" for a file without artists
        QTest::addColumn<QString>("expected");
        QTest::newRow("most frequent wins") << QStringList{"A", "B", "B"} << "B";
        // Both artists are counted twice; B wins because it was met first, not because of its
        // name.
        QTest::newRow("tie goes to the first counted") << QStringList{"B", "A", "A", "B"} << "B";
        QTest::newRow("files without artists count nothing") << QStringList{"", "", "C"} << "C";
        QTest::newRow("no artists at all") << QStringList{"", ""} << "";
    }
    void albumArtistRule()
    {
        QFETCH(QStringList, firstArtists);
        QFETCH(QString, expected);
        QList<LocalEntry> entries;
        for (const QString& artist : firstArtists) {
            LocalEntry entry;
            // The current size makes each path different, while the folder stays the same, so the
            // entries form one group.
            entry.path = QStringLiteral("/m/Album/%1.mp3").arg(entries.size());
            entry.album = QStringLiteral("Album");
            // "Second" appears in each file that has artists. If it were counted it would win the
            // first row by three to two, which would show that more than the first artist was
            // used.
            if (!artist.isEmpty()) entry.artists = {artist, QStringLiteral("Second")};
            entries.append(entry);
        }
        // A copy of the first entry with an album artist of its own. It must keep that one
        // whatever the others in its folder are given.
        LocalEntry tagged = entries.front();
        tagged.path = QStringLiteral("/m/Album/tagged.mp3");
        tagged.albumArtist = QStringLiteral("Kept");
        entries.append(tagged);

        local::fillAlbumArtists(entries);
        // Stops before the last entry, the one that already had its album artist.
        for (qsizetype i = 0; i + 1 < entries.size(); ++i) QCOMPARE(entries[i].albumArtist, expected);
        QCOMPARE(entries.last().albumArtist, QStringLiteral("Kept"));
        // Without an album artist nothing stands between "al:" and the separator U+0001, and the
        // album name is in lower case. Entries like these still share one album id.
        if (expected.isEmpty())
            QCOMPARE(local::albumId(entries.front()), QStringLiteral("al:") + QChar(1) + QStringLiteral("album"));
    }

    void folderCoverBeatsEmbeddedPictures()
    {
        fixture::Tags tags = tagged(QStringLiteral("T"), {QStringLiteral("A")}, QStringLiteral("Alb"));
        tags.pictures = {picture("embedded")};
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        // The odd case shows that cover names are compared without regard to case, and that the
        // path keeps the spelling on disk.
        QVERIFY(fixture::writeFile(path(QStringLiteral("Alb/Cover.JPG")), QByteArray("folder image")));
        QVERIFY(fixture::writeFile(path(QStringLiteral("Alb/cover.txt")), QByteArray("not an image")));
        QVERIFY(fixture::writeFile(path(QStringLiteral("Alb/back.jpg")), QByteArray("not a cover name")));

        const QList<LocalEntry> entries = scanMusic();
        QCOMPARE(entries.front().cover, path(QStringLiteral("Alb/Cover.JPG")));
        // The folder image made the embedded picture unnecessary, so nothing was saved and the
        // covers folder was not even created.
        QVERIFY(!QFileInfo::exists(coversDir()));
    }

    void folderCoverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cover");
        QTest::newRow("folder.jpeg") << "folder.jpeg" << true;
        QTest::newRow("front.png") << "front.png" << true;
        QTest::newRow("album.webp") << "album.webp" << true;
        QTest::newRow("AlbumArt.PNG") << "AlbumArt.PNG" << true;
        // The two refused names each break one rule: the first has a known name but an extension
        // that is not accepted, the second an accepted extension but a name that only begins like
        // a known one.
        QTest::newRow("cover.gif") << "cover.gif" << false;
        QTest::newRow("covers.jpg") << "covers.jpg" << false;
    }
    void folderCoverNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, cover);
        QVERIFY(write(QStringLiteral("1.mp3"), tagged(QStringLiteral("T"), {})));
        QVERIFY(fixture::writeFile(path(name), QByteArray("image")));
        QCOMPARE(scanMusic().front().cover, cover ? path(name) : QString());
    }

    void embeddedCoversSavedOncePerAlbum()
    {
        fixture::Tags tags = tagged(QStringLiteral("1"), {QStringLiteral("A")}, QStringLiteral("Alb"));
        // The back picture comes first, so the saved bytes show whether the front flag was
        // followed. The capitals in the type check that the extension .png is found regardless of
        // case.
        tags.pictures = {picture("back", false), picture("front", true, QStringLiteral("IMAGE/PNG"))};
        QVERIFY(write(QStringLiteral("Alb/CD1/1.mp3"), tags));
        tags.title = QStringLiteral("2");
        // A different picture on the second disc. It must not be saved, since the album already
        // has its cover from the first disc.
        tags.pictures = {picture("another front")};
        QVERIFY(write(QStringLiteral("Alb/CD2/2.mp3"), tags));
        fixture::Tags single = tagged(QStringLiteral("Single"), {QStringLiteral("A")});
        // Not marked as front, but the only picture in the file, so it is used.
        single.pictures = {picture("single", false, QStringLiteral("image/webp"))};
        QVERIFY(write(QStringLiteral("single.flac"), single));

        const QList<LocalEntry> entries = scanMusic();
        // The name is a hash of the album's folder, without the disc folder, joined by U+0001 to
        // the album name in lower case. Leaving out CD1 and CD2 is what gives both discs one file.
        const QString albumFile = coversDir() + QLatin1Char('/') +
                                  local::fnv1a(path(QStringLiteral("Alb")) + QChar(1) + QStringLiteral("alb")) +
                                  QStringLiteral(".png");
        // A file without an album has no group to share a cover with, so its own path is hashed.
        const QString singleFile = coversDir() + QLatin1Char('/') + local::fnv1a(path(QStringLiteral("single.flac"))) +
                                   QStringLiteral(".webp");
        QCOMPARE(byTitle(entries, QStringLiteral("1")).cover, albumFile);
        QCOMPARE(byTitle(entries, QStringLiteral("2")).cover, albumFile);
        QCOMPARE(byTitle(entries, QStringLiteral("Single")).cover, singleFile);
        // Three files with pictures, but two saved covers: one for the album and one for the
        // single.
        QCOMPARE(filesIn(coversDir()).size(), 2);
        QFile saved(albumFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("front"));
    }

    void unchangedCoversAreNotRewritten()
    {
        fixture::Tags tags = tagged(QStringLiteral("1"), {QStringLiteral("A")}, QStringLiteral("Alb"));
        tags.pictures = {picture("front")};
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        // The first scan saves the picture. Its path is used below to change the saved file behind
        // the scan's back.
        const QString cover = scanMusic().front().cover;

        // Same length, other bytes: taken as the same picture and kept.
        QVERIFY(fixture::writeFile(cover, QByteArray("FRONT")));
        QCOMPARE(scanMusic().front().cover, cover);
        QFile kept(cover);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("FRONT"));
        kept.close();

        // Another length: written again.
        QVERIFY(fixture::writeFile(cover, QByteArray("stale bytes")));
        // "stale bytes" has 11 bytes and the picture 5, so the length alone shows that the saved
        // file is not the picture.
        scanMusic();
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("front"));
    }

    void unwritableCacheGivesNoCover()
    {
        fixture::Tags tags = tagged(QStringLiteral("1"), {QStringLiteral("A")}, QStringLiteral("Alb"));
        tags.pictures = {picture("front")};
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        // With a plain file at this path the covers folder cannot be created. The scan must still
        // list the song and leave its cover empty rather than name a file that does not exist.
        QVERIFY(fixture::writeFile(cache_, QByteArray("a file where the cache folder should be")));
        const QList<LocalEntry> entries = scanMusic();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.front().cover, QString());
    }

    void parallelScanMatchesTheSequentialOne_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("two threads") << 2;
        QTest::newRow("seven threads") << 7;
        // The test writes 154 files, so with 400 threads many find nothing to do.
        QTest::newRow("more threads than files") << 400;
    }

    // A library of nested folders, multi-disc albums, folder covers and
    // embedded pictures that differ from disc to disc, read on many threads,
    // gives the very entries and saved covers of a read on one.
    void parallelScanMatchesTheSequentialOne()
    {
        QFETCH(int, threads);
        for (int album = 0; album < 6; ++album) {
            // Albums 0 and 3 share the folder "Artist 0", 1 and 4 share "Artist 1", and 2 and 5
            // share "Artist 2".
            const QString folder = QStringLiteral("Artist %1/Album %2").arg(album % 3).arg(album);
            for (int track = 0; track < 24; ++track) {
                const bool multiDisc = album % 2 == 0;
                // Even albums have two discs: tracks 0 to 11 give 1 and tracks 12 to 23 give 2.
                // Odd albums lie in one folder and carry no disc number.
                const int disc = multiDisc ? track / 12 + 1 : 0;
                const QString file = multiDisc ? QStringLiteral("%1/CD%2/%3.mp3").arg(folder).arg(disc).arg(track)
                                               : QStringLiteral("%1/%2.flac").arg(folder).arg(track);
                // No album artist: the folder's most frequent artist fills it.
                fixture::Tags tags = tagged(QStringLiteral("Track %1.%2").arg(album).arg(track),
                                            {QStringLiteral("Artist %1").arg(track % 3 == 0 ? 9 : album % 3)},
                                            QStringLiteral("Album %1").arg(album));
                // Every third track names "Artist 9", which makes 8 of 24, and the other 16 name
                // the album's own artist, who must therefore win.
                tags.disc = disc;
                tags.track = track % 12 + 1;
                // Tracks 2, 7, 12, 17 and 22 carry a picture, each of another length, so a cover
                // taken from the wrong track changes the saved file. On a two-disc album track 2
                // is the first with a picture on disc 1 and track 12 the first on disc 2.
                if (track % 5 == 2) tags.pictures = {picture(QByteArray("picture ").repeated(track + 1))};
                QVERIFY(write(file, tags));
            }
            // Gives one album a folder cover, which must win over the pictures embedded in its
            // tracks.
            if (album == 3) QVERIFY(fixture::writeFile(path(folder + QStringLiteral("/folder.png")), "image"));
        }
        // Files without titles or albums: their names supply artist and song, and numbers 0, 3 and
        // 6 each have a picture to save under a name of their own.
        for (int loose = 0; loose < 9; ++loose) {
            fixture::Tags tags;
            if (loose % 3 == 0) tags.pictures = {picture(QByteArray::number(loose))};
            QVERIFY(write(QStringLiteral("Loose/Deeper %1/Artist - Song %2.mp3").arg(loose % 2).arg(loose), tags));
        }
        // Joins album 1 in its folder, so one group mixes files of two formats.
        fixture::Tags matroska =
            tagged(QStringLiteral("Video"), {QStringLiteral("Artist 1")}, QStringLiteral("Album 1"));
        matroska.pictures = {picture("attached")};
        QVERIFY(fixture::writeMatroska(path(QStringLiteral("Artist 1/Album 1/matroska.opus")), matroska));

        // Separate cache folders keep the second scan from finding the covers that the first one
        // saved.
        const QString oneCache = cache_ + QStringLiteral("/one");
        const QString manyCache = cache_ + QStringLiteral("/many");
        const QList<LocalEntry> one = local::scanFolders({music_}, oneCache, 1);
        QList<LocalEntry> many = local::scanFolders({music_}, manyCache, threads);
        // Six albums of 24 tracks, nine loose files and the Matroska file: 154 in all.
        QCOMPARE(one.size(), 6 * 24 + 9 + 1);
        // The cache folder is the one difference the two results may have, so it is evened out
        // before whole entries are compared. Their order has to agree as well.
        for (LocalEntry& entry : many) entry.cover.replace(manyCache, oneCache);
        QCOMPARE(many.size(), one.size());
        for (qsizetype i = 0; i < one.size(); ++i) QCOMPARE(many[i], one[i]);
        QVERIFY(byTitle(one, QStringLiteral("Track 3.0")).cover.endsWith(QStringLiteral("/folder.png")));
        // The second disc's own picture gives way to the first disc's.
        QVERIFY(byTitle(one, QStringLiteral("Track 0.2")).cover.startsWith(oneCache));
        // Track 12 has a picture of its own, yet it must show the one from track 2, whichever
        // thread finishes first.
        QCOMPARE(byTitle(one, QStringLiteral("Track 0.12")).cover, byTitle(one, QStringLiteral("Track 0.2")).cover);
        // This track's own artist is "Artist 9", so the value can only come from the majority of
        // its album.
        QCOMPARE(byTitle(one, QStringLiteral("Track 0.0")).albumArtist, QStringLiteral("Artist 0"));

        const QStringList saved = filesIn(oneCache + QStringLiteral("/covers"));
        // The names must agree first; then each pair of files is compared byte by byte, since a
        // cover taken from another track would be saved under the same name.
        QCOMPARE(filesIn(manyCache + QStringLiteral("/covers")), saved);
        for (const QString& name : saved) {
            QFile a(oneCache + QStringLiteral("/covers/") + name);
            QFile b(manyCache + QStringLiteral("/covers/") + name);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(b.readAll(), a.readAll());
        }
    }

    // A rescan over the previous scan's index takes the entries of files
    // whose size and modification time are unchanged without reading them (a
    // file rewritten in place with its old stamp keeps its old tags), and
    // reads every file whose size or time changed. Album artists filled from
    // the folder's artists are filled anew.
    void rescanTakesTheTagsOfUnchangedFiles_data()
    {
        QTest::addColumn<bool>("sameSize");
        QTest::addColumn<bool>("sameTime");
        QTest::addColumn<bool>("read");
        // The file is read again if either its size or its time differs; it is taken over only if
        // both agree.
        QTest::newRow("unchanged: not read") << true << true << false;
        QTest::newRow("another modification time") << true << false << true;
        QTest::newRow("another size") << false << true << true;
    }
    void rescanTakesTheTagsOfUnchangedFiles()
    {
        QFETCH(bool, sameSize);
        QFETCH(bool, sameTime);
        QFETCH(bool, read);
        QVERIFY(write(QStringLiteral("Alb/1.mp3"),
                      tagged(QStringLiteral("One"), {QStringLiteral("A")}, QStringLiteral("Alb"))));
        QVERIFY(write(QStringLiteral("Alb/2.mp3"),
                      tagged(QStringLiteral("Two"), {QStringLiteral("B")}, QStringLiteral("Alb"))));
        QVERIFY(write(QStringLiteral("Alb/3.mp3"),
                      tagged(QStringLiteral("Six"), {QStringLiteral("B")}, QStringLiteral("Alb"))));
        const local::LocalIndex before(scanMusic());
        // B is the first artist of two files and A of one, so B is filled in, also for file 1.
        QCOMPARE(before.entries()[0].albumArtist, QStringLiteral("B"));

        // File 1 is rewritten with other tags; files 2 and 3 stay as they were.
        const QString changed = path(QStringLiteral("Alb/1.mp3"));
        struct stat old {};
        // The old stamp has to be taken before the file is rewritten, as writing moves it.
        QCOMPARE(::stat(QFile::encodeName(changed).constData(), &old), 0);
        // "Ten" is as long as "One", so the rewritten file keeps its size; the longer title
        // changes it.
        const QString title = sameSize ? QStringLiteral("Ten") : QStringLiteral("A longer title");
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tagged(title, {QStringLiteral("C")}, QStringLiteral("Alb"))));
        // Confirms that the title really had the intended effect on the size, as the row would
        // otherwise test something else.
        QCOMPARE(QFileInfo(changed).size() == qint64(old.st_size), sameSize);
        // Puts the old times back to the nanosecond, which hides the rewrite. Only the rows that
        // want another time move the modification by 60 seconds.
        timespec times[2] = {old.st_atim, old.st_mtim};
        if (!sameTime) times[1].tv_sec += 60;
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(changed).constData(), times, 0), 0);
        // And file 2 loses its album artist's majority: the fill runs anew.
        QVERIFY(QFile::remove(path(QStringLiteral("Alb/3.mp3"))));

        const QList<LocalEntry> again = local::scanFolders({music_}, cache_, 0, &before);
        // A scan without an index reads each file, so it shows what the disk really holds.
        const QList<LocalEntry> full = scanMusic();
        // In the row that is not read, the title stays "One" although the file now says "Ten":
        // proof that its tags were not opened.
        QCOMPARE(titles(again), (QStringList{read ? title : QStringLiteral("One"), QStringLiteral("Two")}));
        if (read) QCOMPARE(again, full);
        // With file 3 gone, the two files name one artist each, and the tie goes to file 1. That
        // is C if it was read again and A if its old entry was kept; B would mean that the earlier
        // fill had been carried over.
        QCOMPARE(again[1].albumArtist, read ? QStringLiteral("C") : QStringLiteral("A"));
    }

    // A file read again because its stamp moved keeps the texts of its entry
    // before where they read the same, rather than holding fresh copies;
    // a text that changed is the one read.
    void rescanOfATouchedFileSharesItsUnchangedTexts()
    {
        fixture::Tags tags = tagged(QStringLiteral("One"), {QStringLiteral("A"), QStringLiteral("B")},
                                    QStringLiteral("Alb"), QStringLiteral("AA"));
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        const local::LocalIndex before(scanMusic());
        tags.title = QStringLiteral("Two");
        // Only the title differs from the first version; the other texts read the same and so can
        // be shared.
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        QFile file(path(QStringLiteral("Alb/1.mp3")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A full minute ahead, so the time differs from the indexed one even where the file system
        // keeps coarse times. The file has to be open for this, and ReadWrite does not empty it.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();

        const QList<LocalEntry> again = local::scanFolders({music_}, cache_, 1, &before);
        QCOMPARE(again.size(), 1);
        const LocalEntry& known = before.entries().front();
        const LocalEntry& read = again.front();
        QCOMPARE(read.title, QStringLiteral("Two"));
        // isSharedWith compares the buffers, not the characters. The changed title must have its
        // own, while the unchanged texts below must use those of the entry before.
        QVERIFY(!read.title.isSharedWith(known.title));
        QVERIFY(read.path.isSharedWith(known.path));
        QVERIFY(read.album.isSharedWith(known.album));
        QVERIFY(read.albumArtist.isSharedWith(known.albumArtist));
        QCOMPARE(read.artists, known.artists);
        // Sharing is checked on the artist's text here, not on the list around it; the next test
        // checks the list in an index.
        QVERIFY(read.artists.front().isSharedWith(known.artists.front()));
    }

    // The index of a rescan keeps the texts and artist lists of the index
    // before, for the file read again as for the one taken over, and one copy
    // of the album's texts for both files.
    void rescanIndexSharesTheTextsOfTheIndexBefore()
    {
        const QStringList artists{QStringLiteral("A"), QStringLiteral("B")};
        QVERIFY(write(QStringLiteral("Alb/1.mp3"),
                      tagged(QStringLiteral("One"), artists, QStringLiteral("Alb"), QStringLiteral("AA"))));
        QVERIFY(write(QStringLiteral("Alb/2.mp3"),
                      tagged(QStringLiteral("Two"), artists, QStringLiteral("Alb"), QStringLiteral("AA"))));
        const local::LocalIndex before(scanMusic());
        // Only the second file gets a new time, so one entry is taken over and the other is read
        // again.
        QFile touched(path(QStringLiteral("Alb/2.mp3")));
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        touched.close();

        const local::LocalIndex after(local::scanFolders({music_}, cache_, 1, &before));
        QCOMPARE(after.entries().size(), 2);
        // The same checks hold for both files: after indexing, it makes no difference which of
        // them was read again. Here the whole artist list is shared, not just its texts.
        for (qsizetype i = 0; i < 2; ++i) {
            const LocalEntry& known = before.entries()[i];
            const LocalEntry& kept = after.entries()[i];
            QVERIFY(kept.path.isSharedWith(known.path));
            QVERIFY(kept.title.isSharedWith(known.title));
            QVERIFY(kept.album.isSharedWith(known.album));
            QVERIFY(kept.albumArtist.isSharedWith(known.albumArtist));
            QCOMPARE(kept.artists, artists);
            QVERIFY(kept.artists.isSharedWith(known.artists));
        }
        const LocalEntry& first = after.entries()[0];
        const LocalEntry& second = after.entries()[1];
        // Sharing also works within one index: both files were tagged separately, yet they use one
        // copy of the album name and of the artist.
        QVERIFY(first.album.isSharedWith(second.album));
        QVERIFY(first.artists.front().isSharedWith(second.artists.front()));
    }

    // What decides a reused file's cover is checked on every rescan: a folder
    // cover that came or went, and a saved cover that went missing.
    void rescanDecidesCoversAnew()
    {
        fixture::Tags tags = tagged(QStringLiteral("1"), {QStringLiteral("A")}, QStringLiteral("Alb"));
        tags.pictures = {picture("front")};
        QVERIFY(write(QStringLiteral("Alb/1.mp3"), tags));
        const local::LocalIndex first(scanMusic());
        const QString saved = first.entries().front().cover;
        // Makes sure the first cover is a saved embedded picture, as the steps below depend on it.
        QVERIFY(saved.startsWith(coversDir()));

        // A folder cover appears: it wins.
        const QString folderCover = path(QStringLiteral("Alb/cover.jpg"));
        QVERIFY(fixture::writeFile(folderCover, QByteArray("folder image")));
        // The song itself has not changed, so its entry could be taken over whole; the cover must
        // be decided again all the same.
        const local::LocalIndex second(local::scanFolders({music_}, cache_, 0, &first));
        QCOMPARE(second.entries().front().cover, folderCover);

        // It goes again, and so has the saved cover: the file's pictures are
        // read and saved once more.
        QVERIFY(QFile::remove(folderCover));
        // That this succeeds shows that the second scan left the saved picture in place although
        // it no longer used it.
        QVERIFY(QFile::remove(saved));
        // The index passed here names the folder cover, which is gone. The scan therefore has to
        // open the unchanged song again for its picture. The saved path is the same as at first,
        // since it depends only on the folder and the album.
        const QList<LocalEntry> third = local::scanFolders({music_}, cache_, 0, &second);
        QCOMPARE(third.front().cover, saved);
        QVERIFY(QFileInfo(saved).isFile());
    }

    // Old rips have folder and file names in Latin-1: names that are not
    // UTF-8 are scanned and reach their files, and a name the program
    // cannot hold is skipped and counted, never the whole scan.
    void namesThatAreNotUtf8AreScanned_data()
    {
        QTest::addColumn<QByteArray>("name");  // of the file below the music folder, as the system has it
        QTest::addColumn<QString>("title");    // "Tagged" (from its tags), from its name, or "": skipped
        QTest::newRow("a folder") << QByteArray("Caf\xe9/song.wav") << "Tagged";
        // The byte that is not UTF-8 is shown as the replacement character in the title, while the
        // path keeps what is needed to reach the file.
        QTest::newRow("a file") << QByteArray("Caf\xe9.wav") << QString("Caf") + QChar::ReplacementCharacter;
        QTest::newRow("a file in a folder, both Latin-1")
            << QByteArray("Gr\xfcn/B\xe4r.wav") << QString("B") + QChar::ReplacementCharacter + "r";
        QTest::newRow("a byte where a character stops short") << QByteArray("x\xe2\x82/song.wav") << "Tagged";
        // This name is valid UTF-8, but its character belongs to the block used to stand for other
        // bytes, so it could not be told apart from such a byte. The empty title marks the row as
        // skipped.
        QTest::newRow("a name holding the block that stands for bytes")
            << QByteArray("\xee\xbe\x80/song.wav") << QString();
    }
    void namesThatAreNotUtf8AreScanned()
    {
        QFETCH(QByteArray, name);
        // An ordinary file beside the odd one shows that the rest of the scan goes on.
        QFETCH(QString, title);
        // Written under a plain name and renamed to the bytes.
        QVERIFY(write(QStringLiteral("plain.wav"), tagged(QStringLiteral("Plain"), {})));
        // This variable hides the function of the same name, which is why the next line calls it
        // with "::". Rows with another title write a file without tags, so the title must come
        // from the file name.
        const bool tagged = title == QLatin1String("Tagged");
        QVERIFY(write(QStringLiteral("staged.wav"), ::tagged(tagged ? title : QString(), {})));
        // Joined as bytes, because a QString could not carry such a name unchanged.
        const QByteArray native = QFile::encodeName(music_) + '/' + name;
        // Makes the folder only if the row's name has one. For a plain file name the last slash is
        // the one right after the music folder, so the position equals the folder's length and
        // nothing is created.
        if (const qsizetype slash = native.lastIndexOf('/'); slash > QFile::encodeName(music_).size())
            QCOMPARE(::mkdir(native.left(slash).constData(), 0700), 0);
        // Uses the system call directly so that the bytes reach the file system exactly as given.
        QCOMPARE(::rename(QFile::encodeName(path(QStringLiteral("staged.wav"))).constData(), native.constData()), 0);

        // The expected warning has to be announced before the scan. The test also fails if the
        // warning does not appear, which checks the count of one.
        if (title.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 "local: 1 files or folders skipped: their names hold characters of "
                                 "the block that stands for bytes that are not UTF-8");
        const QList<LocalEntry> entries = scanMusic();
        if (title.isEmpty()) {
            QCOMPARE(titles(entries), QStringList{QStringLiteral("Plain")});
            return;
        }
        QCOMPARE(titles(entries).size(), 2);
        const LocalEntry& odd = byTitle(entries, title);
        // A miss in byTitle gives an entry without a path, so this stops the test with the titles
        // that were found.
        QVERIFY2(!odd.path.isEmpty(), qPrintable(titles(entries).join(", ")));
        // The file was reached: its length was read and its time taken.
        QCOMPARE(odd.durationMs, 1000);
        QVERIFY(odd.modified > 0);
        // Converting the stored path back must give the original bytes, or the program could list
        // the file but not open it.
        QCOMPARE(file_names::toNative(odd.path), native);
    }

    void uncheckableFolderFailsTheScan()
    {
        QVERIFY(write(QStringLiteral("1.mp3")));
        // A name longer than the file system allows: the existence test itself fails.
        const QString tooLong = music_ + QLatin1Char('/') + QString(300, QLatin1Char('x'));
        // The usual limit for a name is 255 bytes, so 300 make the check itself fail. That is not
        // the same as a folder that does not exist, which is skipped: here the scan cannot know,
        // and it throws although the music folder could be read.
        QVERIFY_THROWS_EXCEPTION(local::FileSystemError, scan({music_, tooLong}));
    }

    void unlistableFolderFailsTheScan()
    {
        // Permissions do not stop root, so the scan would succeed and the test would fail for no
        // reason.
        if (geteuid() == 0) QSKIP("root lists every folder");
        QVERIFY(write(QStringLiteral("Locked/1.mp3")));
        // Without the right to read, the folder's contents cannot be listed.
        QVERIFY(QFile::setPermissions(path(QStringLiteral("Locked")), QFileDevice::WriteOwner));
        // Gives the rights back however the test ends, since the checks may return early and the
        // temporary folder could not be removed otherwise.
        const auto restore = qScopeGuard([this] {
            QFile::setPermissions(path(QStringLiteral("Locked")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // The locked folder lies inside the music folder, so an error deeper in the tree ends the
        // scan too, rather than giving a list that lacks its songs.
        QVERIFY_THROWS_EXCEPTION(local::FileSystemError, scanMusic());
    }
};

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folder_scan.moc"
