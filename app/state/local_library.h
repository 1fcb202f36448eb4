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
    // Made from the same files as the library before, whose lists it shares.
    bool unchanged = false;
};

// The albums of the source's albums section (by folded name), each with its
// album page's tracks.
LocalLibrary buildLocalLibrary(const local::LocalIndex& index);

// The same on a worker thread, from a scanned source nothing else uses yet.
// When its files are those of the `previous` source, whose library `known`
// is, the library is `known` again (without the track lists of other
// sources' albums): the same values, shared rather than made anew.
QCoro::Task<LocalLibrary> buildLocalLibraryInWorker(std::shared_ptr<const LocalSource> source,
                                                    std::shared_ptr<const LocalSource> previous = nullptr,
                                                    LocalLibrary known = {});

// Every track of a scanned source in scan order (its library's tracks).
QList<data::Track> localTracks(const LocalSource& source);

// The same, made on a worker thread.
QCoro::Task<QList<data::Track>> localTracksInWorker(std::shared_ptr<const LocalSource> source);
