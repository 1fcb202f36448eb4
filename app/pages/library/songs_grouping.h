#pragma once

// The songs of a library in display order (newest addition first, undated
// songs last in library order) and grouped by the month they were added.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "state/data.h"

class AppLocalizations;

namespace library {

// One displayed song.
struct SongRow {
    // 1-based place in the sorted list.
    int index = 0;
    QString title;
    QString added;
    QString duration;
    QString cover;
};

// One month's heading, its count text and its songs.
struct SongMonth {
    QString title;
    QString count;
    QList<SongRow> rows;
};

// A month group; no month and year for the songs without an added time.
struct SongGroup {
    SongMonth month;
    std::optional<int> monthNum;
    std::optional<int> year;
};

// The tracks newest addition first; dated before undated; undated in their
// library order.
QList<data::Track> _byAdded(const QList<data::Track>& tracks);
// The same order as places in the list: a long list is ordered without
// copying its tracks.
std::vector<qsizetype> _byAddedOrder(const QList<data::Track>& tracks);

// The groups of sorted tracks, with "added" texts against today's date.
QList<SongGroup> _months(const QList<data::Track>& sorted, const AppLocalizations& l10n);
QList<SongGroup> _months(const QList<data::Track>& sorted, const AppLocalizations& l10n, const QDate& today);
// The groups of the tracks taken in the given order.
QList<SongGroup> _months(const QList<data::Track>& tracks, const std::vector<qsizetype>& order,
                         const AppLocalizations& l10n, const QDate& today);

// The total time of the seconds: whole minutes below an hour, else whole hours.
QString _hours(qint64 seconds, const AppLocalizations& l10n);

}  // namespace library
