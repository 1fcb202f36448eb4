/*
 * Each function is a coroutine that finishes without suspending or touching its arguments, so
 * callers can already co_await it and carry on at once with the empty answer.
 */
#include "ui/pending_state_ops.h"

namespace pending_ops {

QCoro::Task<QList<Playlist>> editablePlaylists(AppState&, QString) { co_return {}; }
QCoro::Task<void> addToPlaylist(AppState&, data::Track, Playlist) { co_return; }
QCoro::Task<void> createPlaylistWith(AppState&, data::Track, QString) { co_return; }
QCoro::Task<bool> removeFromPlaylist(AppState&, data::Track, QString) { co_return false; }
QCoro::Task<void> playAlbumById(AppState&, QString) { co_return; }
QCoro::Task<void> toggleSaveAlbum(AppState&, data::Album) { co_return; }
QCoro::Task<void> signOut(AppState&, std::shared_ptr<Source>) { co_return; }

}  // namespace pending_ops
