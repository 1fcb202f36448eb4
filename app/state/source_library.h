#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "music/models.h"
#include "state/data.h"
#include "state/library_artist.h"

// A list that never changes once it is set: a change is a new list, so a view
// may keep what it built from a list for as long as it sees the same pointer.
template <typename T>
using FrozenList = std::shared_ptr<const QList<T>>;

template <typename T>
FrozenList<T> freeze(QList<T> list)
{
    return std::make_shared<const QList<T>>(std::move(list));
}

// True once the snapshot a load fills is no longer the one shown for its
// source (dropped or replaced): the load then stops and notifies no more.
using LibraryStale = std::function<bool()>;

// One source's library as the library pages show it, filled part by part in
// the background. Pages look parts up in `loading` and `errors` by the names
// below.
class SourceLibrary {
public:
    static inline const QString kTracks = QStringLiteral("tracks");
    static inline const QString kAlbums = QStringLiteral("albums");
    static inline const QString kPlaylists = QStringLiteral("playlists");
    static inline const QString kArtists = QStringLiteral("artists");

    explicit SourceLibrary(QDateTime created) : loadedAt(std::move(created)) {}

    // The start of the last load or refresh.
    QDateTime loadedAt;
    bool refreshing = false;
    FrozenList<data::Track> tracks = freeze<data::Track>({});
    FrozenList<data::Album> albums = freeze<data::Album>({});
    FrozenList<Playlist> playlists = freeze<Playlist>({});
    // Derived from the source's own artists, the tracks and the albums.
    FrozenList<LibraryArtist> artists = freeze<LibraryArtist>({});
    // Parts being fetched that have nothing to show yet.
    QSet<QString> loading;
    // The last failure of each part (errorText() gives its text).
    QMap<QString, std::exception_ptr> errors;
};
