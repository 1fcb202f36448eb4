/*
 * Lists a source's editable playlists and changes them through that source. Concurrent callers for
 * one source share a single fetch, kept in _editablePlaylists under the source's id, and later
 * callers get its result until an edit or a failure drops the entry. Adding and removing a track
 * both go through changePlaylist; on success the caches that the edit made outdated are dropped
 * before the toast is shown. Failures of an edit end as a toast, while a failed listing is passed
 * on to its waiters.
 */
#include "core/async.h"
#include "core/lifetime.h"
#include "core/toast.h"
#include "l10n/l10n.h"
#include "music/raw_call_source.h"
#include "state/app_state.h"

// The playlists a track can be added to, and adding, creating and removing.

// One source's editable playlists, shared by every caller until it is dropped.
struct EditablePlaylists : cache::SharedResult<QList<Playlist>> {};

namespace {

const QString kPlaylists = QStringLiteral("playlists");
const QString kAddToPlaylist = QStringLiteral("addToPlaylist");
const QString kRemoveFromPlaylist = QStringLiteral("removeFromPlaylist");

}  // namespace

QCoro::Task<QList<Playlist>> AppState::editablePlaylists(QString sourceId)
{
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    if (!source || !source->can(kPlaylists)) co_return QList<Playlist>{};
    std::shared_ptr<EditablePlaylists> pending = _editablePlaylists.value(sourceId);
    if (!pending) {
        pending = std::make_shared<EditablePlaylists>();
        // Stored before the fetch starts: a QCoro task runs at once up to its first suspension, so
        // a source that fails immediately must already find the entry it has to remove.
        _editablePlaylists.insert(sourceId, pending);
        async::start(fillEditablePlaylists(source, pending), QStringLiteral("playlists: "));
    }
    std::shared_ptr<cache::SharedResult<QList<Playlist>>> result = pending;
    co_return co_await cache::awaitShared(result);
}

QCoro::Task<void> AppState::fillEditablePlaylists(std::shared_ptr<Source> source,
                                                  std::shared_ptr<EditablePlaylists> pending)
{
    // Guards only the map cleanup after a failure. The fetch holds its own pointers to source and
    // pending, so waiters get a result or an error even when the state is gone.
    const lifetime::Guard alive(this);
    try {
        QCoro::Task<QList<Playlist>> ask = source->playlists();
        const QList<Playlist> all = co_await std::move(ask);
        QList<Playlist> editable;
        for (const Playlist& playlist : all) {
            if (playlist.mine && !playlist.fixed) editable << playlist;
        }
        pending->resolve(editable);
    } catch (...) {
        // The next caller asks the source again.
        if (alive && _editablePlaylists.value(source->id()) == pending) _editablePlaylists.remove(source->id());
        // Settled after the cleanup, so a waiter that asks again starts a new fetch. The pointer
        // comparison there spares an entry that replaced this one after an edit dropped it.
        pending->fail(std::current_exception());
    }
}

QCoro::Task<void> AppState::changePlaylist(std::shared_ptr<Source> source, QString op, QString playlistId,
                                           QString trackId)
{
    // A source with a raw caller gets op passed through as the call's name; for the others, any op
    // except kAddToPlaylist means removal.
    if (RawCallSource* plugin = rawCallerOf(source.get())) {
        Json params = {{"id", json::toStd(playlistId)}, {"trackIds", Json::array({json::toStd(trackId)})}};
        co_await plugin->raw(op, std::move(params));
    } else if (op == kAddToPlaylist) {
        QCoro::Task<void> call = source->addToPlaylist(playlistId, {trackId});
        co_await std::move(call);
    } else {
        QCoro::Task<void> call = source->removeFromPlaylist(playlistId, {trackId});
        co_await std::move(call);
    }
}

QCoro::Task<void> AppState::addToPlaylist(data::Track t, Playlist playlist)
{
    if (!t.track) co_return;
    const std::shared_ptr<Source> source = sources_.get(t.track->source);
    if (!source) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        co_await changePlaylist(source, kAddToPlaylist, playlist.id, t.track->id);
        co_await alive;
        _playlistChanged(t.track->source, playlist.id);
        misc::showToast(l10n::L().toastAddedToPlaylist(playlist.name));
    } catch (...) {
        if (alive) misc::showToast(_why(std::current_exception(), l10n::L().toastAddToPlaylistFailed(playlist.name)));
    }
}

QCoro::Task<void> AppState::createPlaylistWith(data::Track t, QString name)
{
    if (!t.track) co_return;
    const QString sourceId = t.track->source;
    const std::shared_ptr<Source> source = sources_.get(sourceId);
    if (!source) co_return;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        QCoro::Task<Playlist> create = source->createPlaylist(name);
        const Playlist created = co_await std::move(create);
        co_await alive;
        // Dropped before the track is added: the playlist exists by now, so even if the add
        // throws, the next listing is fetched anew.
        _editablePlaylists.remove(sourceId);
        _libraries.remove(sourceId);
        // A source that can create but not add leaves the new playlist without the track, and the
        // success toast still appears.
        if (source->can(kAddToPlaylist)) {
            co_await changePlaylist(source, kAddToPlaylist, created.id, t.track->id);
            co_await alive;
        }
        misc::showToast(l10n::L().toastPlaylistCreated(name));
        notifyListeners(StateArea::library);
    } catch (...) {
        if (alive) misc::showToast(_why(std::current_exception(), l10n::L().toastCreatePlaylistFailed()));
    }
}

QCoro::Task<bool> AppState::removeFromPlaylist(data::Track t, QString playlistId)
{
    if (!t.track) co_return false;
    const std::shared_ptr<Source> source = sources_.get(t.track->source);
    if (!source) co_return false;
    const lifetime::Guard alive(this, &AppState::disposed);
    try {
        co_await changePlaylist(source, kRemoveFromPlaylist, playlistId, t.track->id);
        // The source has already removed the track, so the answer is true even though there is no
        // state left to update.
        if (!alive) co_return true;
        _playlistChanged(t.track->source, playlistId);
        misc::showToast(l10n::L().toastRemovedFromPlaylist());
        co_return true;
    } catch (...) {
        if (alive) misc::showToast(_why(std::current_exception(), l10n::L().toastRemoveFromPlaylistFailed()));
    }
    co_return false;
}

void AppState::_playlistChanged(const QString& sourceId, const QString& playlistId)
{
    dropData(DataReq<>::playlist(sourceId, playlistId));
    _editablePlaylists.remove(sourceId);
}
