/*
 * Fills a library snapshot from a source's answers, part by part, then derives its artists from
 * what arrived. AppState::_loadLibrary hands sources with a raw caller to another loader; for the
 * rest it starts the parts together, each wrapped by part, which keeps the loading and error
 * marks. Paged parts go through pages, which announces each page as it comes. All parts share one
 * Load, whose stale test lets an outdated load stop early.
 */
#include <QCoroFuture>
#include <QtConcurrent>
#include <vector>

#include "music/local/local_source.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "state/app_state.h"
#include "state/local_library.h"

// Loading the library snapshot of a source that is not a plug-in (in practice
// the local one): every part is asked from the source and kept in memory.

namespace {

template <typename T>
struct Page {
    QList<T> items;
    bool more = false;
};

// What one load of a snapshot shares among its parts.
struct Load {
    // A reference does not keep the state alive, so after an await the stale test comes before any
    // use of it.
    AppState& app;
    std::shared_ptr<Source> source;
    QString sourceId;
    std::shared_ptr<SourceLibrary> library;
    LibraryStale stale;
    bool canLibrary = false;
    // Written by loadArtists and read once all parts have settled; stays empty when the source has
    // no library or an artist page failed.
    QList<Artist> sourceArtists;
};

// Runs one part: it shows as loading until the body settles; a failure marks
// only this part.
// The body is a plain function, not a capturing callable (docs/coroutines.md).
using PartBody = QCoro::Task<void> (*)(std::shared_ptr<Load>);

// Arguments are taken by value because the coroutine outlives the call; its share of load also
// keeps the snapshot behind the library reference alive. Everything the body throws is caught, so
// one failed part does not stop the wait for the others.
QCoro::Task<void> part(std::shared_ptr<Load> load, QString name, PartBody body)
{
    SourceLibrary& library = *load->library;
    library.loading.insert(name);
    library.errors.remove(name);
    load->app.notifyListeners(StateArea::library);
    try {
        QCoro::Task<void> running = body(load);
        co_await std::move(running);
    } catch (...) {
        library.errors.insert(name, std::current_exception());
    }
    library.loading.remove(name);
    if (!load->stale()) load->app.notifyListeners(StateArea::library);
}

// Collects a paged list, showing everything collected after every page.
template <typename T>
QCoro::Task<QList<T>> pages(std::shared_ptr<Load> load, std::function<QCoro::Task<Page<T>>(qint64)> fetch,
                            std::function<void(const QList<T>&)> show)
{
    QList<T> collected;
    // The next offset is the number of items held: pages of 50, 50 and 20 are asked at 0, 50 and
    // 100. The cap ends a source that reports more forever, keeping what came so far.
    for (int i = 0; i < AppState::kMaxLibraryPages; ++i) {
        const Page<T> page = co_await fetch(collected.size());
        if (load->stale()) break;
        collected += page.items;
        if (show) show(collected);
        load->app.notifyListeners(StateArea::library);
        // An empty page ends the list even with more set: the offset would not move, and the same
        // page would be asked again until the cap.
        if (!page.more || page.items.isEmpty()) break;
    }
    co_return collected;
}

QList<data::Track> libraryTracks(const QString& sourceId, const QList<Track>& tracks)
{
    QList<data::Track> view;
    for (const Track& t : tracks) view << data::Track::of(t.withSource(sourceId));
    return view;
}

QCoro::Task<void> loadTracks(std::shared_ptr<Load> load)
{
    // The local library holds every file at once: its tracks are made on a
    // worker thread.
    if (auto local = std::dynamic_pointer_cast<const LocalSource>(load->source)) {
        QCoro::Task<QList<data::Track>> making = localTracksInWorker(local);
        QList<data::Track> tracks = co_await std::move(making);
        if (load->stale()) co_return;
        load->library->tracks = freeze(std::move(tracks));
        load->app.notifyListeners(StateArea::library);
        co_return;
    }
    const bool liked = load->source->can(QStringLiteral("liked"));
    if (!load->canLibrary && !liked) co_return;
    // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so the
    // closure must outlast each call; pages holds its own copy while it awaits.
    auto fetch = [load](qint64 offset) -> QCoro::Task<Page<data::Track>> {
        if (load->canLibrary) {
            const SearchResult result = co_await load->source->library(SearchKind::tracks, offset);
            co_return Page<data::Track>{libraryTracks(load->sourceId, result.tracks), result.more};
        }
        const TrackPage page = co_await load->source->liked(offset);
        co_return Page<data::Track>{libraryTracks(load->sourceId, page.tracks), page.more};
    };
    auto show = [load](const QList<data::Track>& tracks) { load->library->tracks = freeze(tracks); };
    QCoro::Task<QList<data::Track>> paging = pages<data::Track>(load, fetch, show);
    co_await std::move(paging);
}

QCoro::Task<void> loadAlbums(std::shared_ptr<Load> load)
{
    if (load->sourceId == kLocalSourceId) {
        load->library->albums = freeze(load->app.localAlbums());
        co_return;
    }
    if (!load->canLibrary && !load->source->can(QStringLiteral("savedAlbums"))) co_return;
    auto shelf = [load](const QList<Album>& albums) {
        QList<data::Album> view;
        for (const Album& album : albums) view << load->app._shelfAlbum(load->sourceId, album);
        return view;
    };
    auto fetch = [load, shelf](qint64 offset) -> QCoro::Task<Page<data::Album>> {
        if (load->canLibrary) {
            const SearchResult result = co_await load->source->library(SearchKind::albums, offset);
            // Tested before shelf, which goes through the state; the empty page then meets the
            // same test in pages and ends the loop.
            if (load->stale()) co_return Page<data::Album>{};
            co_return Page<data::Album>{shelf(result.albums), result.more};
        }
        const QList<Album> saved = co_await load->source->savedAlbums(offset);
        if (load->stale()) co_return Page<data::Album>{};
        // Saved albums come without a flag for more, so only an empty answer ends them: 30 albums
        // in one page take two requests.
        co_return Page<data::Album>{shelf(saved), !saved.isEmpty()};
    };
    auto show = [load](const QList<data::Album>& albums) { load->library->albums = freeze(albums); };
    QCoro::Task<QList<data::Album>> paging = pages<data::Album>(load, fetch, show);
    co_await std::move(paging);
    if (load->stale()) co_return;
    QCoro::Task<void> filling = load->app._fillReleased(load->source, load->library, load->stale);
    co_await std::move(filling);
}

QCoro::Task<void> loadPlaylists(std::shared_ptr<Load> load)
{
    if (!load->source->can(QStringLiteral("playlists"))) co_return;
    load->library->playlists = freeze(co_await load->source->playlists());
}

QCoro::Task<void> loadArtists(std::shared_ptr<Load> load)
{
    auto fetch = [load](qint64 offset) -> QCoro::Task<Page<Artist>> {
        const SearchResult result = co_await load->source->library(SearchKind::artists, offset);
        co_return Page<Artist>{result.artists, result.more};
    };
    // Without a show function the artists are only kept for the later derivation. If a page
    // throws, the pages before it are lost too, while tracks and albums keep theirs in the
    // snapshot.
    QCoro::Task<QList<Artist>> paging = pages<Artist>(load, fetch, {});
    load->sourceArtists = co_await std::move(paging);
}

}  // namespace

QCoro::Task<void> AppState::_loadLibrary(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library)
{
    const QString id = source->info().id;
    const bool canLibrary = source->can(QStringLiteral("library"));
    LibraryStale stale = _libraryStaleTest(id, library);
    if (rawCallerOf(source.get())) {
        co_await _loadPluginLibrary(source, library, canLibrary, stale);
        co_return;
    }

    auto load = std::make_shared<Load>(Load{*this, source, id, library, stale, canLibrary, {}});
    std::vector<QCoro::Task<void>> parts;
    parts.push_back(part(load, SourceLibrary::kTracks, &loadTracks));
    parts.push_back(part(load, SourceLibrary::kAlbums, &loadAlbums));
    parts.push_back(part(load, SourceLibrary::kPlaylists, &loadPlaylists));
    if (canLibrary) parts.push_back(part(load, SourceLibrary::kArtists, &loadArtists));
    // QCoro tasks start when called, so the parts already overlap and this loop only waits. All
    // must settle first, because the derivation reads their results.
    for (QCoro::Task<void>& running : parts) co_await running;
    if (stale()) co_return;
    // A pass over every track and album: off the main loop.
    QFuture<QList<LibraryArtist>> deriving =
        QtConcurrent::run(&AppState::_libraryArtists, id, *library->tracks, *library->albums, load->sourceArtists);
    // The worker has its own copies of the lists, cheap because QList shares its data.
    QList<LibraryArtist> artists = co_await deriving;
    if (stale()) co_return;
    library->artists = freeze(std::move(artists));
    notifyListeners(StateArea::library);
}
