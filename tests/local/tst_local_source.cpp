/*
 * Runs LocalSource against real audio files written to a temporary folder and compares what it
 * returns with hand-worked expectations. Setup writes a small library and scans it once; most
 * tests then only query that shared index, so they depend on the tags, paths and modification
 * times chosen there. A second set of sixty files is written and scanned when a paging test first
 * asks for it. Tests that need odd, removed or unreachable files scan their own LocalSource,
 * sharing just the cache folder. Tasks are waited for in place, so a failure inside one surfaces
 * as an exception at the call.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>

#include "l10n/l10n.h"
#include "music/local/folder_scan.h"
#include "music/local/library_paths.h"
#include "music/local/local_source.h"
#include "music/local/local_time.h"
#include "music/local/text_forms.h"
#include "support/step_recorder.h"
#include "support/tagged_audio.h"
#include "support/task_wait.h"

namespace {

// The kind and message of the SourceError a task fails with.
template <typename T>
std::pair<SourceErrorKind, QString> failure(QCoro::Task<T>&& task)
{
    // Only SourceError is turned into a value. Any other exception type passes through, so tests
    // that expect ArgumentError or FileSystemError use QVERIFY_THROWS_EXCEPTION instead.
    try {
        waitTask(std::move(task));
    } catch (const SourceError& error) {
        return {error.kind(), error.message()};
    }
    // Reached when the task succeeds. No test here expects this pair, so an unexpected success
    // shows up as a failed comparison.
    return {SourceErrorKind::setup, QStringLiteral("no failure")};
}

// The three overloads keep the order of the list, so comparing their result checks sorting as well
// as content.
QStringList names(const QList<Track>& tracks)
{
    QStringList result;
    for (const Track& track : tracks) result.append(track.name);
    return result;
}

QStringList names(const QList<Album>& albums)
{
    QStringList result;
    for (const Album& album : albums) result.append(album.name);
    return result;
}

QStringList names(const QList<Artist>& artists)
{
    QStringList result;
    for (const Artist& artist : artists) result.append(artist.name);
    return result;
}

// Disc, lyrics and pictures keep the defaults of fixture::Tags; callers that need them set them on
// the returned value.
fixture::Tags tags(const QString& title, const QStringList& artists, const QString& album = {}, int track = 0,
                   const QString& date = {})
{
    fixture::Tags t;
    t.title = title;
    t.artists = artists;
    t.album = album;
    t.track = track;
    t.date = date;
    return t;
}

// Noon in local time, so the number depends on the time zone of the machine. The tests stay
// independent of it because they build their expected times from this same constant.
const qint64 baseSeconds = QDateTime(QDate(2024, 3, 1), QTime(12, 0)).toSecsSinceEpoch();

// Returns false when the time cannot be set, for instance because the file does not exist yet, so
// it has to follow the write.
bool setModified(const QString& path, qint64 seconds, long microseconds = 0)
{
    // The first element is the access time, the second the modification time. timespec counts
    // nanoseconds, hence the factor: 5 microseconds become 5000.
    const timespec times[2] = {{time_t(seconds), microseconds * 1000}, {time_t(seconds), microseconds * 1000}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Joins the parts of an album id, as in "al:artist a", this character, "album one", and also the
// parts of the text hashed for a cover's file name.
const QChar sep(1);

}  // namespace

// Qt Test calls initTestCase before the other slots, and each _data slot just before its test, so
// both may use the paths set there. dir_ is declared first and thus destroyed last, after the
// sources that work on files inside it.
class TestLocalSource : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString music_;
    // Passed to every LocalSource made here; covers are expected in its "covers" subfolder.
    QString cache_;
    // Scanned once in initTestCase. Tests must leave its index and the files under music_
    // unchanged, because later ones rely on both.
    std::unique_ptr<LocalSource> source_;
    // Null until bulkSource() succeeds in writing its files.
    std::unique_ptr<LocalSource> bulk_;

    QString path(const QString& relative) const { return music_ + QLatin1Char('/') + relative; }

    // Files in scan order (sorted by path), each modified ten seconds after the
    // previous one.
    bool buildLibrary()
    {
        // The full date matters: albumPages expects the album to show just "2001", while Beta on
        // the same album carries the bare year.
        fixture::Tags alpha = tags(QStringLiteral("Alpha"), {QStringLiteral("Artist A")}, QStringLiteral("Album One"),
                                   1, QStringLiteral("2001-05-01"));
        // The bytes are plain text, not an image. The cover is still expected to end in .png, in
        // line with the type declared here.
        alpha.pictures = {fixture::Picture{true, QStringLiteral("image/png"), QByteArray("one-cover")}};
        // The three Hits tracks separate disc order from track order: as (disc, track) they are
        // One (1,1), Two (1,2) and Three (2,1). Sorting by track alone would put Three before Two.
        // They also lie in two folders and name two artists, yet must form one album under Zed.
        fixture::Tags hitThree = tags(QStringLiteral("Hit Three"), {QStringLiteral("Zed")}, QStringLiteral("Hits"), 1);
        hitThree.disc = 2;
        fixture::Tags hitTwo = tags(QStringLiteral("Hit Two"), {QStringLiteral("Yan")}, QStringLiteral("Hits"), 2);
        hitTwo.disc = 1;
        fixture::Tags hitOne = tags(QStringLiteral("Hit One"), {QStringLiteral("Zed")}, QStringLiteral("Hits"), 1);
        hitOne.disc = 1;
        // The text differs from that of the sidecar written next to this file, so the lyrics test
        // can tell which of the two was used.
        fixture::Tags broken = tags(QStringLiteral("Broken sidecar"), {});
        broken.lyrics = QStringLiteral("[00:02]from tag");
        // Upper case on purpose of the match: this track must land under the same id, "ar:artist
        // a", as those tagged "Artist A", without changing the displayed name.
        fixture::Tags embedded = tags(QStringLiteral("Embedded"), {QStringLiteral("ARTIST A")});
        embedded.lyrics = QStringLiteral("[00:01]embedded line");
        fixture::Tags plain = tags(QStringLiteral("Plain"), {});
        plain.lyrics = QStringLiteral("just words");

        // The position in this list sets the modification time, and tests index tracks by it, so a
        // new entry must go in at its sorted place. The WAV file has empty tags, which leaves its
        // file name as the source of artist and title.
        const QList<std::pair<QString, fixture::Tags>> files{
            {QStringLiteral("Artist A/Album One/01 - x.mp3"), alpha},
            {QStringLiteral("Artist A/Album One/02 - y.mp3"),
             tags(QStringLiteral("Beta"), {QStringLiteral("Artist A"), QStringLiteral("guest")},
                  QStringLiteral("Album One"), 2, QStringLiteral("2001"))},
            {QStringLiteral("Artist A/Album Two/1.flac"), tags(QStringLiteral("Gamma"), {QStringLiteral("Artist A")},
                                                               QStringLiteral("Album Two"), 1, QStringLiteral("2010"))},
            {QStringLiteral("Artist A/No Year/1.flac"),
             tags(QStringLiteral("Delta"), {QStringLiteral("Artist A")}, QStringLiteral("no year"), 1)},
            {QStringLiteral("Hits/CD1/1.flac"), hitOne},
            {QStringLiteral("Hits/CD1/2.flac"), hitTwo},
            {QStringLiteral("Hits/CD2/1.flac"), hitThree},
            {QStringLiteral("Loose/Someone - Loose Song.wav"), {}},
            {QStringLiteral("Lyrics/broken.flac"), broken},
            {QStringLiteral("Lyrics/embedded.flac"), embedded},
            {QStringLiteral("Lyrics/plain.flac"), plain},
        };
        // The time is set after the write, since writing would replace it. Gamma, at index 2, gets
        // baseSeconds + 20, and Plain, at index 10, gets baseSeconds + 100.
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!fixture::writeAudio(path(files[i].first), files[i].second)) return false;
            if (!setModified(path(files[i].first), baseSeconds + 10 * i)) return false;
        }
        // Beta is the newest file, with microseconds.
        return setModified(path(QStringLiteral("Artist A/Album One/02 - y.mp3")), baseSeconds + 1000, 5) &&
               fixture::writeFile(path(QStringLiteral("Artist A/Album One/01 - x.lrc")), "[00:01.00]hello") &&
               fixture::writeFile(path(QStringLiteral("Artist A/Album One/01 - x.trans.lrc")),
                                  QString::fromUtf8("[00:01.00]你好").toUtf8()) &&
               fixture::writeFile(path(QStringLiteral("Lyrics/broken.lrc")), QByteArray("\xff\xfe[00:01]x", 10));
    }

    // Sixty files "Song 0" to "Song 59" in scan order, each a second newer
    // than the one before; scanned once. Null when they cannot be written.
    LocalSource* bulkSource()
    {
        if (bulk_) return bulk_.get();
        // Lies beside music_, not inside it, so these files do not enter the shared library and
        // its count of 11.
        const QString folder = dir_.filePath(QStringLiteral("bulk"));
        for (int i = 0; i < 60; ++i) {
            // The leading number is padded to two digits, as in "07 - Bulk - Song 7.flac". Without
            // padding, "10" would sort before "2" and scan order would no longer follow the song
            // numbers. No tags are written, so artist "Bulk" and the title come from this name.
            const QString file =
                folder + QStringLiteral("/%1 - Bulk - Song %2.flac").arg(i, 2, 10, QLatin1Char('0')).arg(i);
            // bulk_ is still null here, so a later call starts over instead of returning a
            // half-built source.
            if (!fixture::writeAudio(file) || !setModified(file, baseSeconds + i)) return nullptr;
        }
        bulk_ = std::make_unique<LocalSource>(QStringList{folder}, cache_);
        waitTask(bulk_->scan());
        return bulk_.get();
    }

private slots:
    void initTestCase()
    {
        // Titles and error messages are compared as English text, so the language must not depend
        // on the machine.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        music_ = dir_.filePath(QStringLiteral("music"));
        cache_ = dir_.filePath(QStringLiteral("cache"));
        // A failure in initTestCase makes Qt Test skip the remaining tests, which would otherwise
        // run on an incomplete library.
        QVERIFY(buildLibrary());
        source_ = std::make_unique<LocalSource>(QStringList{music_}, cache_);
        waitTask(source_->scan());
        // Counts the audio files; the three .lrc files written beside them must not be taken for
        // tracks.
        QCOMPARE(source_->trackCount(), 11);
    }

    void describesItself()
    {
        const SourceInfo info = source_->info();
        QCOMPARE(info.id, QStringLiteral("local"));
        QCOMPARE(source_->id(), QStringLiteral("local"));
        QCOMPARE(info.name, QStringLiteral("Local Music"));
        QCOMPARE(info.navigation, (QList<NavItem>{NavItem{QStringLiteral("Local Music"), QStringLiteral("home")}}));
        // "similar" is absent from the set, and the two checks below hold the source to that:
        // can() denies it and calling it anyway fails as unsupported.
        QCOMPARE(source_->ops(), (QSet<QString>{"home", "search", "library", "album", "artist", "lyrics", "stream"}));
        QVERIFY(!source_->can(QStringLiteral("similar")));
        QCOMPARE(failure(source_->similar(path(QStringLiteral("Lyrics/plain.flac")))).first,
                 SourceErrorKind::unsupported);

        // The name has to follow the current language at each call to info(), even though the
        // source was built while English was active.
        l10n::setL(l10n::l10nForTag(QStringLiteral("de")));
        const QString german = source_->info().name;
        // English is restored before the check, because a failing QVERIFY returns at once and
        // would leave German active for the tests that follow.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        QVERIFY(german != QStringLiteral("Local Music"));
    }

    void tracksCarryTheirEntry()
    {
        const QList<Track> tracks = waitTask(source_->library(SearchKind::tracks, 0)).tracks;
        // Index 1 is Beta's place in scan order, not in order of age, where it would come first.
        const Track& beta = tracks[1];
        QCOMPARE(beta.id, path(QStringLiteral("Artist A/Album One/02 - y.mp3")));
        QCOMPARE(beta.key(), QStringLiteral("local:") + beta.id);
        QCOMPARE(beta.source, QStringLiteral("local"));
        QCOMPARE(beta.artists,
                 (QList<Artist>{Artist{"ar:artist a", "Artist A", {}, false}, Artist{"ar:guest", "guest", {}, false}}));
        // The album belongs to "artist a" alone; the guest credited on this track does not become
        // part of the id.
        QCOMPARE(beta.album.id, QStringLiteral("al:artist a") + sep + QStringLiteral("album one"));
        // Only a lower bound for the MP3, whereas the WAV file below must report exactly 1000.
        QVERIFY(beta.duration > 900);
        // timeText takes microseconds since the epoch. The trailing 5 must survive as ".000005",
        // which would be lost if times were cut to seconds or milliseconds.
        QCOMPARE(beta.added, local::timeText((baseSeconds + 1000) * 1000000 + 5));
        QVERIFY(beta.added.endsWith(QLatin1String(".000005")));

        // The untagged WAV: "Someone - Loose Song" is split into artist and title, and the album
        // stays a default Album instead of being named after the folder.
        const Track& loose = tracks[7];
        QCOMPARE(loose.name, QStringLiteral("Loose Song"));
        QCOMPARE(names(loose.artists), QStringList{QStringLiteral("Someone")});
        QCOMPARE(loose.album, Album());
        QCOMPARE(loose.duration, 1000);
    }

    void homePage()
    {
        const Browse home = waitTask(source_->home());
        QCOMPARE(home.title, QStringLiteral("Local Music"));
        QCOMPARE(home.sections.size(), 3);
        QCOMPARE(home.sections[0].title, QStringLiteral("Recently Added"));
        // Newest first: Beta leads with its offset of 1000 seconds, then the offsets fall from 100
        // for Plain to 0 for Alpha.
        QCOMPARE(names(home.sections[0].tracks),
                 (QStringList{"Beta", "Plain", "Embedded", "Broken sidecar", "Loose Song", "Hit Three", "Hit Two",
                              "Hit One", "Delta", "Gamma", "Alpha"}));
        QCOMPARE(home.sections[1].title, QStringLiteral("Albums"));
        // Sorted by name here, while the library page lists the same albums in another order.
        QCOMPARE(names(home.sections[1].albums), (QStringList{"Album One", "Album Two", "Hits", "no year"}));
        QCOMPARE(home.sections[2].title, QStringLiteral("Artists"));
        // "guest" standing between "Artist A" and "Someone" shows that the sort ignores case; by
        // character code it would come last.
        QCOMPARE(names(home.sections[2].artists), (QStringList{"Artist A", "guest", "Someone", "Yan", "Zed"}));
        QVERIFY(home.tabs.isEmpty() && home.filters.isEmpty());
        QVERIFY(home.sections[1].tracks.isEmpty() && home.sections[1].style.isEmpty());
    }

    void libraryPages()
    {
        const SearchResult tracks = waitTask(source_->library(SearchKind::tracks, 0));
        QCOMPARE(names(tracks.tracks), (QStringList{"Alpha", "Beta", "Gamma", "Delta", "Hit One", "Hit Two",
                                                    "Hit Three", "Loose Song", "Broken sidecar", "Embedded", "Plain"}));
        // total stays 0 although eleven tracks are returned, so it cannot be used as a count.
        QVERIFY(tracks.albums.isEmpty() && !tracks.more && tracks.total == 0);
        // Albums follow the scan: "no year" precedes "Hits" because its folder lies under "Artist
        // A".
        QCOMPARE(names(waitTask(source_->library(SearchKind::albums, 0)).albums),
                 (QStringList{"Album One", "Album Two", "no year", "Hits"}));
        // Unlike albums, artists are sorted by name. In scan order Zed and Yan would come before
        // Someone.
        QCOMPARE(names(waitTask(source_->library(SearchKind::artists, 0)).artists),
                 (QStringList{"Artist A", "guest", "Someone", "Yan", "Zed"}));
        // A kind the source has nothing for, and an offset past the end, both give an empty result
        // and not an error.
        QCOMPARE(waitTask(source_->library(SearchKind::playlists, 0)), SearchResult());
        QCOMPARE(waitTask(source_->library(SearchKind::tracks, 50)), SearchResult());
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<SearchKind>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("track title") << "ALPHA" << SearchKind::tracks << QStringList{"Alpha"};
        // The query is trimmed, its inner spaces are collapsed and its case is folded, giving
        // "artist a". That also finds Embedded, tagged "ARTIST A".
        QTest::newRow("track artist, folded")
            << "  artist   A " << SearchKind::tracks << QStringList{"Alpha", "Beta", "Gamma", "Delta", "Embedded"};
        QTest::newRow("track album") << "album" << SearchKind::tracks << QStringList{"Alpha", "Beta", "Gamma"};
        QTest::newRow("album by name") << "album" << SearchKind::albums << QStringList{"Album One", "Album Two"};
        // The album name does not contain "zed" and no album artist was written to the tags, so
        // the match rests on the artist the source filled in.
        QTest::newRow("album by filled album artist") << "zed" << SearchKind::albums << QStringList{"Hits"};
        // Matching works on any part of the name: "Yan" contains an "a", while "guest", "Someone"
        // and "Zed" do not.
        QTest::newRow("artists sorted") << "a" << SearchKind::artists << QStringList{"Artist A", "Yan"};
        // Every text contains the empty string, so a blank query needs its own handling to find
        // nothing instead of everything.
        QTest::newRow("blank query") << "   " << SearchKind::tracks << QStringList{};
        QTest::newRow("playlists") << "alpha" << SearchKind::playlists << QStringList{};
        QTest::newRow("shows") << "alpha" << SearchKind::shows << QStringList{};
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(SearchKind, kind);
        QFETCH(QStringList, expected);
        const SearchResult result = waitTask(source_->search(query, kind));
        // Playlists and shows fall through to the track names, which must then be empty.
        const QStringList found = kind == SearchKind::albums    ? names(result.albums)
                                  : kind == SearchKind::artists ? names(result.artists)
                                                                : names(result.tracks);
        QCOMPARE(found, expected);
        QVERIFY(!result.more);
        QCOMPARE(result.total, 0);
        if (kind != SearchKind::tracks) QVERIFY(result.tracks.isEmpty());
        if (kind != SearchKind::albums) QVERIFY(result.albums.isEmpty());
    }

    void searchRejectsNegativeOffsets()
    {
        // A bad argument is reported as ArgumentError, not as a SourceError, so failure() could
        // not be used here.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, waitTask(source_->search(QStringLiteral("a"), SearchKind::tracks, -1)));
    }

    void albumPages()
    {
        const QString one = QStringLiteral("al:artist a") + sep + QStringLiteral("album one");
        const AlbumPage page = waitTask(source_->album(one));
        QCOMPARE(page.album.id, one);
        QCOMPARE(page.album.name, QStringLiteral("Album One"));
        QCOMPARE(page.album.artists, (QList<Artist>{Artist{"ar:artist a", "Artist A", {}, false}}));
        QCOMPARE(page.album.released, QStringLiteral("2001"));
        // The album takes the time of its newest track: Beta's offset of 1000 seconds, not Alpha's
        // 0.
        QCOMPARE(page.album.added, local::timeText((baseSeconds + 1000) * 1000000 + 5));
        // The file name is a hash of the folder path, the separator and the folded album name.
        // Changing any of these parts in LocalSource changes where covers are looked for.
        const QString cover =
            cache_ + QStringLiteral("/covers/") +
            local::fnv1a(path(QStringLiteral("Artist A/Album One")) + sep + QStringLiteral("album one")) +
            QStringLiteral(".png");
        QCOMPARE(page.album.imageUrl, local::fileUri(cover));
        QVERIFY(QFile::exists(cover));
        QCOMPARE(names(page.tracks), (QStringList{"Alpha", "Beta"}));
        // Tracks carry the complete album record of the page, cover and dates included, not just
        // its id.
        QCOMPARE(page.tracks[0].album, page.album);
        QCOMPARE(page.tracks[1].album.id, page.album.id);

        const AlbumPage hits = waitTask(source_->album(QStringLiteral("al:zed") + sep + QStringLiteral("hits")));
        QCOMPARE(names(hits.tracks), (QStringList{"Hit One", "Hit Two", "Hit Three"}));
        // None of the Hits files has a date or a picture, so both fields stay empty.
        QCOMPARE(hits.album.released, QString());
        QCOMPARE(hits.album.imageUrl, QString());

        // An album named "hits" exists, but under another artist; the id has to match as a whole.
        QCOMPARE(failure(source_->album(QStringLiteral("al:nobody") + sep + QStringLiteral("hits"))),
                 std::make_pair(SourceErrorKind::failed, QStringLiteral("Album not found")));
    }

    void artistPages()
    {
        const ArtistPage page = waitTask(source_->artist(QStringLiteral("ar:artist a")));
        QCOMPARE(page.artist, (Artist{"ar:artist a", "Artist A", {}, false}));
        // Tracks come in scan order, with Embedded last because its folder sorts after the
        // artist's own.
        QCOMPARE(names(page.tracks), (QStringList{"Alpha", "Beta", "Gamma", "Delta", "Embedded"}));
        // Latest release first: 2010, then 2001, and the album without a date at the end.
        QCOMPARE(names(page.albums), (QStringList{"Album Two", "Album One", "no year"}));
        QVERIFY(page.related.isEmpty());

        // The guest appears only as second artist on Beta, which is enough to have a page.
        QCOMPARE(waitTask(source_->artist(QStringLiteral("ar:guest"))).artist.name, QStringLiteral("guest"));
        QCOMPARE(failure(source_->artist(QStringLiteral("ar:nobody"))),
                 std::make_pair(SourceErrorKind::failed, QStringLiteral("Artist not found")));
    }

    void lyrics_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("lrc");
        QTest::addColumn<QString>("translation");
        QTest::newRow("sidecar with translation") << "Artist A/Album One/01 - x.mp3"
                                                  << "[00:01.00]hello" << QString::fromUtf8("[00:01.00]你好");
        QTest::newRow("nothing") << "Artist A/Album One/02 - y.mp3"
                                 << ""
                                 << "";
        QTest::newRow("timed lyrics tag") << "Lyrics/embedded.flac"
                                          << "[00:01]embedded line"
                                          << "";
        QTest::newRow("plain lyrics tag counts as none") << "Lyrics/plain.flac"
                                                         << ""
                                                         << "";
        QTest::newRow("sidecar not UTF-8 falls back to the tag") << "Lyrics/broken.flac"
                                                                 << "[00:02]from tag"
                                                                 << "";
    }
    void lyrics()
    {
        QFETCH(QString, file);
        QFETCH(QString, lrc);
        QFETCH(QString, translation);
        // Finding no lyrics is a normal answer with empty texts, not a failure.
        QCOMPARE(waitTask(source_->lyrics(path(file))), (Lyrics{lrc, translation, {}}));
    }

    void lyricsOnlyForIndexedTracks_data()
    {
        QTest::addColumn<QString>("id");
        const QString outside = dir_.filePath(QStringLiteral("outside/song.mp3"));
        QTest::newRow("file outside the folders") << outside;
        // "Loose/../.." leads from the library back to the temporary folder, so this names the
        // same file as the row above although the text begins with the library's path.
        QTest::newRow("path climbing out of a folder") << music_ + QStringLiteral("/Loose/../../outside/song.mp3");
        QTest::newRow("sidecar itself") << path(QStringLiteral("Artist A/Album One/01 - x.lrc"));
        QTest::newRow("not a path") << QStringLiteral("song");
    }
    void lyricsOnlyForIndexedTracks()
    {
        QFETCH(QString, id);
        const QString outside = dir_.filePath(QStringLiteral("outside"));
        // The song and its sidecar really exist, so the expected failure can only come from the
        // song not being in the index.
        QVERIFY(fixture::writeAudio(outside + QStringLiteral("/song.mp3"), tags(QStringLiteral("x"), {})));
        QVERIFY(fixture::writeFile(outside + QStringLiteral("/song.lrc"), "[00:01]secret"));
        QCOMPARE(failure(source_->lyrics(id)),
                 std::make_pair(SourceErrorKind::unavailable, QStringLiteral("File was moved or deleted")));
    }

    void unreadableSidecarFailsTheCall_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        // Neither blocks the reader nor grows without end.
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void unreadableSidecarFailsTheCall()
    {
        QFETCH(QString, kind);
        const QString folder = dir_.filePath(QStringLiteral("odd-") + kind);
        const QString song = folder + QStringLiteral("/song.flac");
        const QString sidecar = folder + QStringLiteral("/song.lrc");
        QVERIFY(fixture::writeAudio(song, tags(QStringLiteral("Odd"), {})));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(sidecar));
        else if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(sidecar).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sidecar));
        // The odd sidecar must not disturb the scan. It counts only once lyrics are asked for, and
        // then as an error, unlike a readable sidecar with bad text, which falls back to the tag.
        LocalSource source({folder}, cache_);
        waitTask(source.scan());
        QVERIFY_THROWS_EXCEPTION(local::FileSystemError, waitTask(source.lyrics(song)));
    }

    void streams()
    {
        const QString alpha = path(QStringLiteral("Artist A/Album One/01 - x.mp3"));
        const AudioStream stream = waitTask(source_->stream(alpha));
        // The path is given as an encoded file URL, so the space in "Artist A" becomes "%20".
        QCOMPARE(stream.url, QUrl::fromLocalFile(alpha).toString(QUrl::FullyEncoded));
        QVERIFY(stream.url.startsWith(QLatin1String("file:///")));
        QVERIFY(stream.url.contains(QLatin1String("Artist%20A")));
        QCOMPARE(stream.type, QStringLiteral("mp3"));
        // Expected even for this MP3, together with a bit rate of 0, so neither value describes
        // the encoding of the file.
        QCOMPARE(stream.quality, QStringLiteral("lossless"));
        QCOMPARE(stream.bitRate, 0);
        QVERIFY(stream.headers.isEmpty());
        QCOMPARE(waitTask(source_->stream(path(QStringLiteral("Loose/Someone - Loose Song.wav")))).type,
                 QStringLiteral("wav"));
        QCOMPARE(failure(source_->stream(dir_.filePath(QStringLiteral("outside/song.mp3")))),
                 std::make_pair(SourceErrorKind::unavailable, QStringLiteral("File was moved or deleted")));
    }

    void movedFiles()
    {
        const QString folder = dir_.filePath(QStringLiteral("moving"));
        const QString song = folder + QStringLiteral("/song.flac");
        QVERIFY(fixture::writeAudio(song, tags(QStringLiteral("Moving"), {})));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/song.lrc"), "[00:01]still here"));
        LocalSource source({folder}, cache_);
        waitTask(source.scan());
        // Removed after the scan, so the index still lists the song. stream() has to notice the
        // missing file, while lyrics() needs just the index entry and the sidecar.
        QVERIFY(QFile::remove(song));
        QCOMPARE(failure(source.stream(song)),
                 std::make_pair(SourceErrorKind::unavailable, QStringLiteral("File was moved or deleted")));
        QCOMPARE(waitTask(source.lyrics(song)).lrc, QStringLiteral("[00:01]still here"));
    }

    void searchPages()
    {
        LocalSource* bulk = bulkSource();
        QVERIFY(bulk);
        LocalSource& source = *bulk;
        const SearchResult first = waitTask(source.search(QStringLiteral("song"), SearchKind::tracks));
        // A page holds 50 of the sixty matches, so the second starts at "Song 50", has ten tracks
        // and reports no more.
        QCOMPARE(first.tracks.size(), 50);
        QVERIFY(first.more);
        const SearchResult second = waitTask(source.search(QStringLiteral("song"), SearchKind::tracks, 50));
        QCOMPARE(names(second.tracks).front(), QStringLiteral("Song 50"));
        QCOMPARE(second.tracks.size(), 10);
        QVERIFY(!second.more);
        QVERIFY(waitTask(source.search(QStringLiteral("song"), SearchKind::tracks, 60)).tracks.isEmpty());

        const QList<Track> recent = waitTask(source.home()).sections[0].tracks;
        // The recent list is cut at 30 tracks: "Song 59" down to "Song 30".
        QCOMPARE(recent.size(), 30);
        QCOMPARE(recent.front().name, QStringLiteral("Song 59"));
        QCOMPARE(recent.back().name, QStringLiteral("Song 30"));
    }

    // A search reads the texts of every file: it runs on a worker thread, and
    // makes the track records of the page it answers with, not of every match.
    void searchMatchesOffTheMainThreadAndMakesOnlyItsPage_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("records");
        QTest::newRow("first page") << qint64(0) << 50;
        QTest::newRow("last page") << qint64(50) << 10;
        QTest::newRow("past the end") << qint64(60) << 0;
    }
    void searchMatchesOffTheMainThreadAndMakesOnlyItsPage()
    {
        QFETCH(qint64, offset);
        QFETCH(int, records);
        LocalSource* source = bulkSource();
        QVERIFY(source);
        // Created after bulkSource(), so the steps of a first scan are not recorded, and stopped
        // before the counts are read.
        StepRecorder recorder;
        const SearchResult found = waitTask(source->search(QStringLiteral("bulk"), SearchKind::tracks, offset));
        recorder.stop();
        QCOMPARE(found.tracks.size(), records);

        QList<QByteArray> onMainThread;
        const QMap<QByteArray, int> counts = recorder.counts(&onMainThread);
        // The names of steps seen on the main thread are the failure message, so a failing run
        // tells which one ran there.
        QVERIFY2(onMainThread.isEmpty(), onMainThread.join(", ").constData());
        QCOMPARE(counts.value("local search"), 1);
        // All sixty songs match "bulk", yet one record is made per returned track: 50, 10 or 0.
        QCOMPARE(counts.value("local search: track"), records);
    }

    void failedScanKeepsAnEmptyIndex()
    {
        // The first folder is readable; the second has a name of 300 characters, above the usual
        // limit of 255, so looking it up is an error. The scan must then keep nothing, not even
        // the tracks of the good folder.
        LocalSource source({music_, music_ + QLatin1Char('/') + QString(300, QLatin1Char('x'))}, cache_);
        QVERIFY_THROWS_EXCEPTION(local::FileSystemError, waitTask(source.scan()));
        QCOMPARE(source.trackCount(), 0);
        QCOMPARE(failure(source.stream(path(QStringLiteral("Lyrics/plain.flac")))).first, SourceErrorKind::unavailable);
    }

    void emptyFolderList()
    {
        LocalSource source({}, cache_);
        waitTask(source.scan());
        QCOMPARE(source.trackCount(), 0);
        const Browse home = waitTask(source.home());
        // The sections stay in place when there is nothing to show, so callers can rely on their
        // positions.
        QCOMPARE(home.sections.size(), 3);
        QVERIFY(home.sections[0].tracks.isEmpty());
    }

    void ids()
    {
        // Ids are built from the folded name, so spellings that differ in case or spacing share
        // one id.
        QCOMPARE(LocalSource::artistId(QStringLiteral("  The   BAND ")), QStringLiteral("ar:the band"));
        local::LocalEntry entry;
        entry.album = QStringLiteral(" Great  Album");
        // The album id takes its artist from albumArtist; the entry's other fields are left at
        // their defaults.
        entry.albumArtist = QStringLiteral("The Band");
        QCOMPARE(LocalSource::albumId(entry), QStringLiteral("al:the band") + sep + QStringLiteral("great album"));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocalSource)
#include "tst_local_source.moc"
