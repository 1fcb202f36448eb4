/*
 * Keeps one library snapshot per source in _libraries. library() creates a snapshot on first use
 * and queues its load, refreshLibrary renews it in place after an interval, and reloadLibrary
 * drops it so that the next library() call starts afresh. Work in the background holds its own
 * snapshot and compares it with the one in the map to learn whether it still counts. Likes and
 * saves edit a snapshot directly when the source has no library of its own.
 */
#include "core/async.h"
#include "core/lifetime.h"
#include "music/raw_call_source.h"
#include "music/source.h"
#include "state/app_state.h"
#include "state/routes.h"

// The library snapshots of the sources: which one is shown, when it is built,
// refreshed or dropped, and how likes and saves reach a shown one.

namespace {}  // namespace

std::shared_ptr<SourceLibrary> AppState::library()
{
    const QString id = sourceId();
    if (id == kLocalSourceId && !hasLibrary()) return nullptr;
    std::shared_ptr<Source> source = sources_.get(id);
    if (!source) return nullptr;
    if (std::shared_ptr<SourceLibrary> known = _libraries.value(id)) return known;

    auto created = std::make_shared<SourceLibrary>(now());
    _libraries.insert(id, created);
    // Views read the snapshot while they build; the load, which notifies,
    // starts once the current work is done.
    QMetaObject::invokeMethod(
        this,
        [this, source, created] {
            // The snapshot may have been dropped or replaced before this queued call ran; loading
            // it would then be wasted. If the state is destroyed first, Qt does not run the call.
            if (_libraries.value(source->info().id) != created) return;
            async::start(_loadLibrary(source, created), QStringLiteral("library: "));
        },
        Qt::QueuedConnection);
    return created;
}

void AppState::reloadLibrary()
{
    // Only the map lets go here. A refresh still running keeps the old snapshot alive, but its
    // stale test turns true.
    _libraries.remove(sourceId());
    notifyListeners(StateArea::library);
}

void AppState::refreshLibrary()
{
    const QString id = sourceId();
    const std::shared_ptr<Source> source = sources_.get(id);
    if (!source || !rawCallerOf(source.get())) return;
    const std::shared_ptr<SourceLibrary> snapshot = _libraries.value(id);
    // Nothing is built yet, a refresh is running, or the first load still has parts to fetch.
    if (!snapshot || snapshot->refreshing || !snapshot->loading.isEmpty()) return;
    const QDateTime at = now();
    if (snapshot->loadedAt.msecsTo(at) < kLibraryRefreshInterval.count()) return;
    // Set at the start and not at the end, so a failed refresh also waits the full interval before
    // the next try.
    snapshot->loadedAt = at;
    // Set before the start so that a second call turns back above; Done clears it.
    snapshot->refreshing = true;
    async::start(runLibraryRefresh(source, snapshot), QStringLiteral("library: "));
}

QCoro::Task<void> AppState::runLibraryRefresh(std::shared_ptr<Source> source, std::shared_ptr<SourceLibrary> library)
{
    // The flag belongs to the snapshot, which outlives this state if need be.
    struct Done {
        std::shared_ptr<SourceLibrary> library;
        // The destructor runs on a normal end, on an exception and when the coroutine is
        // destroyed, so the flag cannot stay set and block later refreshes.
        ~Done() { library->refreshing = false; }
    } done{library};
    const bool canLibrary = source->can(QStringLiteral("library"));
    co_await _loadPluginLibrary(source, library, canLibrary, _libraryStaleTest(source->info().id, library));
}

void AppState::_refreshLibraryIfShown()
{
    const Route::Kind shown = Route::parse(path()).kind();
    if (shown == Route::Kind::library || shown == Route::Kind::coverflow) refreshLibrary();
}

LibraryStale AppState::_libraryStaleTest(const QString& sourceId, const std::shared_ptr<SourceLibrary>& library)
{
    // A load may outlive the state: it is stale then too.
    return [alive = lifetime::Guard(this, &AppState::disposed), this, sourceId,
            snapshot = std::weak_ptr<SourceLibrary>(library)] {
        // Tested first, since _libraries is gone together with the state.
        if (!alive) return true;
        const std::shared_ptr<SourceLibrary> shown = _libraries.value(sourceId);
        // The weak pointer keeps this test from holding a dropped snapshot alive. Once that is
        // freed, lock() gives null, and without the check of shown two nulls would compare equal
        // and pass as current.
        return !shown || shown != snapshot.lock();
    };
}

std::shared_ptr<SourceLibrary> AppState::_streamingLibrary(const std::shared_ptr<Source>& source) const
{
    // A source with "library" supplies its own lists, so its snapshot is not edited here. For the
    // others the result is null until library() has built one.
    if (!source || source->can(QStringLiteral("library"))) return nullptr;
    return _libraries.value(source->info().id);
}

// Puts a liked track at the front or takes an unliked one out. With a, b, c shown, liking b gives
// b, a, c and unliking it gives a, c.
void AppState::_libraryTrack(const std::shared_ptr<Source>& source, const data::Track& t, bool on)
{
    const std::shared_ptr<SourceLibrary> snapshot = _streamingLibrary(source);
    if (!snapshot) return;
    const QString key = t.key();
    QList<data::Track> tracks;
    if (on) {
        data::Track first = t;
        first.added = now().toLocalTime();
        first.flag = false;
        first.entry = 0;  // a queue entry's identity means nothing in a library list
        tracks << first;
    }
    for (const data::Track& kept : *snapshot->tracks) {
        // Leaving out the old copy in both cases avoids duplicates and lets a repeated like move
        // the track forward.
        if (kept.key() != key) tracks << kept;
    }
    // The list is replaced, never changed in place, because views hold on to the old pointer. The
    // artists come after it, as they are derived from the new tracks.
    snapshot->tracks = freeze(std::move(tracks));
    snapshot->artists = freeze(_libraryArtists(source->info().id, *snapshot->tracks, *snapshot->albums, {}));
    notifyListeners(StateArea::library);
}

void AppState::_libraryAlbum(const std::shared_ptr<Source>& source, const data::Album& album, bool on)
{
    const std::shared_ptr<SourceLibrary> snapshot = _streamingLibrary(source);
    if (!snapshot) return;
    QList<data::Album> albums;
    if (on) albums << _savedShelfAlbum(album, now().toLocalTime());
    // The same scheme as for tracks, matched by album id: a repeated save replaces the old entry
    // and moves it to the front.
    for (const data::Album& kept : *snapshot->albums) {
        if (kept.id != album.id) albums << kept;
    }
    snapshot->albums = freeze(std::move(albums));
    // Has to follow the new album list, from which it is derived.
    snapshot->artists = freeze(_libraryArtists(source->info().id, *snapshot->tracks, *snapshot->albums, {}));
    notifyListeners(StateArea::library);
}
