#pragma once

// What the album shelf keeps of every album of its list, made in one pass on
// any thread, so that a long list reaches the shelf without a pass over its
// albums on the main loop: each album's item id (its key, made unique where
// keys repeat) and the index of each id, where each album stands along the
// row, and which albums the shelf sees for the first time.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "pages/library/center_shelf.h"
#include "state/data.h"

namespace library {

// What the shelf showed before a list: the ids of its list, every id it has
// seen, and how many lists it has taken.
struct ShelfSeen {
    QList<QString> ids;
    QSet<QString> known;
    int lists = 0;
};

struct ShelfList {
    QList<data::Album> albums;
    ShelfRow row;
    // The same ids as the list before, whose ids and entrances stay; the
    // fields below are then left empty.
    bool sameIds = false;
    QList<QString> ids;
    QHash<QString, int> indexOf;
    // Whether each album is seen for the first time (and rises in), and
    // every id seen so far, these included.
    QList<bool> fresh;
    QSet<QString> known;
    // The lists the shelf had taken when this one was made.
    int after = 0;
};

ShelfList makeShelfList(QList<data::Album> albums, const ShelfSeen& seen);

}  // namespace library
