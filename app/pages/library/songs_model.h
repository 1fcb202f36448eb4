#pragma once

// What the songs tab shows of a library's tracks, built once per list: the
// sorted tracks and their keys, the month groups, the rows of the one list
// (a heading before each group's songs), the years and the total time.

#include <QDate>
#include <QStringList>
#include <memory>
#include <vector>

#include "pages/library/songs_grouping.h"
#include "state/source_library.h"

class AppLocalizations;

namespace library {

// One row of the list: a group's heading (row -1) or one of its songs.
struct SongEntry {
    int group = 0;
    int row = -1;
    bool first = false;

    bool heading() const { return row < 0; }
};

struct SongsModel {
    SongsModel() = default;
    SongsModel(const SongsModel&) = default;
    SongsModel(SongsModel&&) = default;
    SongsModel& operator=(const SongsModel&) = default;
    SongsModel& operator=(SongsModel&&) = default;
    // Freeing the rows of a long list belongs off the main loop: the free of
    // the last share of its rows names itself to the step probe.
    ~SongsModel();

    // The list it was built from, the table and the date of its texts.
    FrozenList<data::Track> tracks;
    const AppLocalizations* l10n = nullptr;
    QDate today;

    // Places in the list, newest addition first.
    std::vector<qsizetype> order;
    QStringList keys;
    QList<SongGroup> groups;
    QList<SongEntry> entries;
    // Newest first, one per year that has a group.
    QStringList years;
    qint64 seconds = 0;
    // The list's row tops and the end of the last row, made with the model
    // for a long list (see placeRows); none for a short one.
    std::shared_ptr<const std::vector<double>> offsets;

    const SongRow& rowOf(const SongEntry& entry) const { return groups[entry.group].month.rows[entry.row]; }
    // The track at a sorted position.
    const data::Track& sortedAt(int position) const { return (*tracks)[order[size_t(position)]]; }
    // The tracks in their sorted order, for a queue.
    QList<data::Track> sorted() const;
    // The sorted position of a song entry.
    int trackOf(const SongEntry& entry) const { return rowOf(entry).index - 1; }
    // The scrubber's label of the entry nearest to the fraction of the list.
    QString labelAt(double fraction) const;
};

SongsModel buildSongs(FrozenList<data::Track> tracks, const AppLocalizations& l10n, const QDate& today);
// Adds up the rows' heights into the model's offsets: a heading's height
// (the first heading's, without the room above it, apart) or a song row's.
void placeRows(SongsModel& model, double firstHeading, double heading, double row);

}  // namespace library
