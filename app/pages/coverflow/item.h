#pragma once

// One cover of the cover flow, made from the library of the current source:
// its caption, picture, page, play action and the keys that tell whether it
// is what plays now.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AppState;

namespace coverflow {

struct Item {
    QString title;
    QString subtitle;
    QString imageUrl;
    // The page Enter opens; empty when the item has none.
    QString route;
    std::function<void()> play;
    // Songs only: the queue-entry key of the track.
    std::optional<QString> trackKey;
    // The queue origin the play action sets.
    std::optional<QString> originKey;
    bool artist = false;
    QString artistId;
    // The artist record carried its own picture.
    bool ownPicture = false;

    // The item is the current queue entry, or the queue was started from it.
    bool playingIn(const AppState& state) const;
};

// The items of a tab (songs, albums, playlists, artists) of the current
// source's library; empty without one.
QList<Item> buildItems(AppState& state, int tab);

}  // namespace coverflow
