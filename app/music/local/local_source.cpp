/*
 * Answers the requests of the local source from one index held in memory. That index is empty
 * until scan has finished, so lookups by id fail before then. Scanning, searching and reading
 * lyrics run on pool threads, while lists and pages are put together from the index on the calling
 * thread. Workers return their failure inside a value, and take() throws it again on the awaiting
 * side.
 */
#include "music/local/local_source.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent>
#include <exception>
#include <utility>

#include "core/background_release.h"
#include "core/future_result.h"
#include "l10n/l10n.h"
#include "music/local/folder_scan.h"
#include "music/local/library_paths.h"
#include "music/local/lyrics_files.h"
#include "music/local/text_forms.h"

namespace {

// What a worker hands back: the failure travels as a value, since the thread
// pool only forwards exceptions of its own type.
template <typename T>
struct WorkerOutcome {
    T value;
    std::exception_ptr error;

    // Either throws the worker's failure or moves the value out, so it is meant to be called once
    // per outcome.
    T take()
    {
        if (error) std::rethrow_exception(error);
        return std::move(value);
    }
};

// The index is built here too: every step per file stays off the main loop.
WorkerOutcome<local::LocalIndex> scanInWorker(const QStringList& folders, const QString& cacheDir,
                                              const std::shared_ptr<const LocalSource>& previous)
{
    try {
        // The earlier index helps only if it was made over the same cache folder, as scanFolders
        // demands. The shared pointer among the worker's arguments keeps it alive while the scan
        // reads from it.
        const local::LocalIndex* known = previous && previous->cacheDir() == cacheDir ? &previous->index() : nullptr;
        QList<local::LocalEntry> entries = local::scanFolders(folders, cacheDir, 0, known);
        // The same files give the same index: it is shared, not built and
        // allocated again.
        if (known && entries == known->entries()) return {*known, nullptr};
        return {local::LocalIndex(std::move(entries)), nullptr};
    } catch (...) {
        // The value beside the error is an empty index, which take() never hands out.
        return {{}, std::current_exception()};
    }
}

// Sidecar files and tags are read off the main loop: the music folder may lie
// on a slow or sleeping disk.
WorkerOutcome<Lyrics> lyricsInWorker(const QString& trackPath)
{
    try {
        // A sidecar file wins; the embedded text is read only when there is none.
        if (std::optional<Lyrics> sidecar = local::sidecarLyrics(trackPath)) return {std::move(*sidecar), nullptr};
        return {local::lyricsFromEmbedded(local::embeddedLyricsText(trackPath)), nullptr};
    } catch (...) {
        return {{}, std::current_exception()};
    }
}

// One page of the matches of a folded, non-empty query.
SearchResult searchIndex(const local::LocalIndex& index, const QString& query, SearchKind kind, qint64 offset)
{
    SearchResult result;
    qsizetype matches = 0;
    switch (kind) {
        case SearchKind::tracks: {
            auto found = index.tracksMatching(query, offset, LocalSource::searchPageSize);
            matches = found.count;
            result.tracks = std::move(found.page);
            break;
        }
        case SearchKind::albums: {
            auto found = index.albumsMatching(query, offset, LocalSource::searchPageSize);
            matches = found.count;
            result.albums = std::move(found.page);
            break;
        }
        case SearchKind::artists: {
            auto found = index.artistsMatching(query, offset, LocalSource::searchPageSize);
            matches = found.count;
            result.artists = std::move(found.page);
            break;
        }
        case SearchKind::playlists:
        case SearchKind::shows: break;
    }
    // With a page size of 50 and 120 matches, offset 50 gives 50 < 70 and there is more, while
    // offset 100 gives 100 < 70 and this is the last page. Subtracting from the matches instead of
    // adding to the offset avoids an overflow for a huge offset.
    result.more = offset < matches - LocalSource::searchPageSize;
    return result;
}

}  // namespace

LocalSource::LocalSource(QStringList folders, QString cacheDir)
    : folders_(std::move(folders)), cacheDir_(std::move(cacheDir))
{}

// A large index is freed on a pool thread, not on the main loop.
LocalSource::~LocalSource()
{
    // The exchange leaves an empty index behind, so destroying the member afterwards has no
    // entries to free.
    if (!index_.entries().isEmpty()) async::releaseInBackground(std::exchange(index_, local::LocalIndex()));
}

QCoro::Task<void> LocalSource::scan(std::shared_ptr<const LocalSource> previous)
{
    // The folders and the cache path are copied into the call, so the worker does not touch this
    // object.
    QCoro::Task<WorkerOutcome<local::LocalIndex>> scanning =
        async::takeResult(QtConcurrent::run(scanInWorker, folders_, cacheDir_, std::move(previous)));
    WorkerOutcome<local::LocalIndex> outcome = co_await std::move(scanning);
    // The index is replaced only here, after the worker is done. If the scan failed, take() throws
    // first and the index held so far stays in use. This object must still exist when the
    // coroutine resumes.
    index_ = outcome.take();
}

SourceInfo LocalSource::info() const
{
    const QString name = l10n::L().sourceLocal();
    return SourceInfo{QStringLiteral("local"), name, QString(), {}, {NavItem{name, QStringLiteral("home")}}};
}

QSet<QString> LocalSource::ops() const
{
    static const QSet<QString> operations{QStringLiteral("home"),  QStringLiteral("search"), QStringLiteral("library"),
                                          QStringLiteral("album"), QStringLiteral("artist"), QStringLiteral("lyrics"),
                                          QStringLiteral("stream")};
    return operations;
}

// Only the recent tracks are limited in number; albums and artists are listed in full, each by
// folded name.
QCoro::Task<Browse> LocalSource::home()
{
    const auto& l = l10n::L();
    Section recent;
    recent.title = l.localRecentlyAdded();
    recent.tracks = index_.recentlyAdded(recentlyAddedCount);
    Section albums;
    albums.title = l.tabAlbums();
    albums.albums = index_.albumsByName();
    Section artists;
    artists.title = l.tabArtists();
    artists.artists = index_.artists();
    co_return Browse{l.sourceLocal(), {recent, albums, artists}, {}, {}};
}

QCoro::Task<SearchResult> LocalSource::search(QString query, SearchKind kind, qint64 offset)
{
    // Thrown inside a coroutine, so the caller meets it when awaiting the task.
    if (offset < 0) throw ArgumentError(QStringLiteral("offset must not be negative: %1").arg(offset));
    QString folded = local::fold(query);
    // The folded text is tested, not the query, because folding may leave nothing. An empty text
    // is contained in every other and would match the whole library.
    if (folded.isEmpty() || kind == SearchKind::playlists || kind == SearchKind::shows) co_return SearchResult();
    // A pass over every file: off the main loop, over a share of the index
    // that stays whole if this source is replaced meanwhile.
    QCoro::Task<SearchResult> searching =
        async::takeResult(QtConcurrent::run(searchIndex, index_, std::move(folded), kind, offset));
    co_return co_await std::move(searching);
}

QCoro::Task<SearchResult> LocalSource::library(SearchKind kind, qint64 offset)
{
    SearchResult result;
    // The first page already holds everything, so any later page is empty and repeats nothing.
    if (offset > 0) co_return result;
    switch (kind) {
        case SearchKind::tracks: result.tracks = index_.allTracks(); break;
        case SearchKind::albums: result.albums = index_.allAlbums(); break;
        case SearchKind::artists: result.artists = index_.artists(); break;
        case SearchKind::playlists:
        case SearchKind::shows: break;
    }
    co_return result;
}

QCoro::Task<AlbumPage> LocalSource::album(QString id)
{
    // The page is a copy made from the index, so it does not depend on the index once returned.
    std::optional<AlbumPage> page = index_.albumPage(id);
    if (!page) throw SourceError(SourceErrorKind::failed, l10n::L().albumNotFound());
    co_return std::move(*page);
}

QCoro::Task<ArtistPage> LocalSource::artist(QString id)
{
    std::optional<ArtistPage> page = index_.artistPage(id);
    if (!page) throw SourceError(SourceErrorKind::failed, l10n::L().localArtistNotFound());
    co_return std::move(*page);
}

QCoro::Task<Lyrics> LocalSource::lyrics(QString id)
{
    // An id is a file path, so only paths the scan indexed are passed on to be read.
    if (!index_.entry(id)) throw SourceError(SourceErrorKind::unavailable, l10n::L().localFileMovedOrDeleted());
    WorkerOutcome<Lyrics> outcome = co_await QtConcurrent::run(lyricsInWorker, id);
    co_return outcome.take();
}

QCoro::Task<AudioStream> LocalSource::stream(QString id)
{
    // The index shows the state at scan time and the file may have gone since, so the disk is
    // asked again before a URL is given out.
    if (!index_.entry(id) || !local::isRegularFile(id))
        throw SourceError(SourceErrorKind::unavailable, l10n::L().localFileMovedOrDeleted());
    AudioStream stream;
    stream.url = local::fileUri(id);
    stream.type = local::streamType(id);
    stream.quality = QStringLiteral("lossless");
    co_return stream;
}
