#pragma once

// What the playlist page shows of one playlist, built by the route that
// loads it: the playlist's texts, its rows in playlist order and where a
// queue started from it comes from.

#include <QList>
#include <QSet>
#include <QString>

#include "state/data.h"

namespace playlist {

struct PlaylistRow {
    // The localized relative "added" text.
    QString added;
    data::Track track;

    bool operator==(const PlaylistRow&) const = default;
};

struct PlaylistData {
    // The playlist's id when tracks can be removed from it (the user's own,
    // not fixed), else empty.
    QString editId;
    QString name;
    QString owner;
    QString description;
    QString imageUrl;
    QList<PlaylistRow> rows;
    // As the source reports it; 0 or less when it does not.
    qint64 trackCount = 0;
    // "playlist:<source>/<id>".
    QString origin;

    bool operator==(const PlaylistData&) const = default;
};

// What the page keeps while it is shown: the filter, the sort (0 the
// playlist's order, 1 by title, 2 by album) and the tracks removed on it.
// A background refresh of the same playlist hands the state on.
struct PlaylistPageState {
    QString filter;
    bool filterFocused = false;
    int sort = 0;
    QSet<QString> removed;
};

}  // namespace playlist
