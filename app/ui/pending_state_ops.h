#pragma once

// Operations of the application state that the menus and action dialogs
// call but the state does not offer yet. Each stands in for the state's
// operation of the same name until it exists: the list ones answer empty or
// false, the others do nothing.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "music/models.h"
#include "state/data.h"

class AppState;
class Source;

namespace pending_ops {

QCoro::Task<QList<Playlist>> editablePlaylists(AppState& app, QString sourceId);
QCoro::Task<void> addToPlaylist(AppState& app, data::Track t, Playlist playlist);
QCoro::Task<void> createPlaylistWith(AppState& app, data::Track t, QString name);
QCoro::Task<bool> removeFromPlaylist(AppState& app, data::Track t, QString playlistId);
QCoro::Task<void> playAlbumById(AppState& app, QString key);
QCoro::Task<void> toggleSaveAlbum(AppState& app, data::Album album);
QCoro::Task<void> signOut(AppState& app, std::shared_ptr<Source> source);

}  // namespace pending_ops
