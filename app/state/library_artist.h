#pragma once

#include <QString>

// One artist of a library snapshot, derived from the source's own artists,
// the snapshot's tracks and its albums.
struct LibraryArtist {
    QString id;  // "" when the source gives none
    QString name;
    // The artist's own image, else one borrowed from a track or album cover.
    QString imageUrl;
    bool ownImage = false;
    // /artist/@<source>/<encoded id>, or "" without an id.
    QString route;
    // Library tracks naming the artist, or library albums in a library without tracks.
    qint64 count = 0;

    bool operator==(const LibraryArtist&) const = default;
};
