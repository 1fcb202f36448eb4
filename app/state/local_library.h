#pragma once

// The local library as the state shows it: the view albums in their display
// order and each album's track list, made from a finished scan. All of it is
// made on a worker thread; the main loop only takes the finished lists.

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

#include "state/data.h"

class LocalSource;
namespace local {
class LocalIndex;
}

struct LocalLibrary {
    QList<data::Album> albums;  // by artists compared in lower case, then by year
    QHash<QString, QList<data::Track>> albumTracks;
    QList<QString> covers;  // every album's image address once, in album order
};

// The albums of the source's albums section (by folded name), each with its
// album page's tracks.
LocalLibrary buildLocalLibrary(const local::LocalIndex& index);

// The same on a worker thread, from a scanned source nothing else uses yet.
QCoro::Task<LocalLibrary> buildLocalLibraryInWorker(std::shared_ptr<const LocalSource> source);

// Every track of a scanned source in scan order (its library's tracks), made
// on a worker thread.
QCoro::Task<QList<data::Track>> localTracksInWorker(std::shared_ptr<const LocalSource> source);
