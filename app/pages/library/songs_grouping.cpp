/*
 * Orders tracks by the time they were added and cuts that order into month groups with finished
 * row texts. The sort yields places in the list, and the grouping walks them once, opening a group
 * whenever the month changes. It therefore relies on tracks of one month standing next to each
 * other; an unsorted order would give the same month several headings.
 */
#include "pages/library/songs_grouping.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "l10n/app_localizations.h"
#include "pages/library/added_text.h"
#include "pages/library/wall_clock.h"

namespace library {

namespace {

// Halves away from zero.
qint64 nearestWhole(double x) { return qint64(std::round(x)); }

}  // namespace

std::vector<qsizetype> _byAddedOrder(const QList<data::Track>& tracks)
{
    // Each time is read once; the sort compares numbers.
    struct Key {
        bool dated;
        qint64 ms;
        qsizetype at;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(tracks.size()));
    WallClock clock;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const std::optional<QDateTime>& added = tracks[i].added;
        // An invalid time counts as no time, by the same test as in _months; if the two differed,
        // undated songs could land between the dated ones and split their group.
        const bool dated = added && added->isValid();
        keys.push_back({dated, dated ? clock.ms(*added) : 0, i});
    }
    // Tracks added at the same millisecond compare equal, and the stable sort leaves them in
    // library order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.dated != b.dated) return a.dated;
        if (a.dated) return a.ms > b.ms;
        return a.at < b.at;
    });
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const Key& key : keys) order.push_back(key.at);
    return order;
}

QList<data::Track> _byAdded(const QList<data::Track>& tracks)
{
    QList<data::Track> sorted;
    sorted.reserve(tracks.size());
    for (const qsizetype at : _byAddedOrder(tracks)) sorted << tracks[at];
    return sorted;
}

QList<SongGroup> _months(const QList<data::Track>& sorted, const AppLocalizations& l10n)
{
    return _months(sorted, l10n, QDate::currentDate());
}

QList<SongGroup> _months(const QList<data::Track>& sorted, const AppLocalizations& l10n, const QDate& today)
{
    std::vector<qsizetype> order(size_t(sorted.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    return _months(sorted, order, l10n, today);
}

QList<SongGroup> _months(const QList<data::Track>& tracks, const std::vector<qsizetype>& order,
                         const AppLocalizations& l10n, const QDate& today)
{
    QList<SongGroup> groups;
    std::optional<SongGroup> open;
    // A heading is a function of its year and month, so the month's number
    // (year × 12 + month; kUndated without a date) stands for it.
    constexpr qint64 kUndated = std::numeric_limits<qint64>::min();
    qint64 openKey = kUndated;
    const auto close = [&] {
        // The count is written only here, once the group has all its rows. Moving the group out
        // leaves the optional engaged, hence the reset.
        if (!open || open->month.rows.isEmpty()) return;
        open->month.count = l10n.countTracks(open->month.rows.size());
        groups << std::move(*open);
        open.reset();
    };
    // Songs added together share a date, and so their text.
    QDate lastDate;
    QString lastAdded;
    // Durations repeat too: one text per length.
    QHash<qint64, QString> durations;
    // Runs on across the groups, so index - 1 is the sorted position that SongsModel::trackOf
    // returns.
    int index = 1;
    WallClock clock;
    for (const qsizetype at : order) {
        const data::Track& track = tracks[at];
        const bool dated = track.added && track.added->isValid();
        const QDate date = dated ? clock.date(*track.added) : QDate();
        // December 2023 gives 24288 and January 2024 gives 24289, so neighbouring months never
        // share a number.
        const qint64 key = dated ? qint64(date.year()) * 12 + date.month() : kUndated;
        // When the first track is undated its key equals the initial openKey, and only the missing
        // group makes it open one.
        if (!open || key != openKey) {
            close();
            open = SongGroup{};
            open->month.title = dated ? l10n.dateYearMonth(date.year(), date.month()) : l10n.libraryEarlier();
            if (dated) {
                open->monthNum = date.month();
                open->year = date.year();
            }
            openKey = key;
        }
        if (dated && date != lastDate) {
            lastDate = date;
            lastAdded = addedText(track.added, today, l10n);
        }
        auto duration = durations.find(track.seconds);
        if (duration == durations.end())
            duration = durations.insert(track.seconds, data::fmtTime(double(track.seconds)));
        open->month.rows << SongRow{index++, track.name, dated ? lastAdded : QString(), *duration, track.imageUrl};
    }
    close();
    return groups;
}

// The unit is chosen before rounding: 3599 seconds read as 60 minutes, 3600 as 1 hour and 5400 as
// 2 hours.
QString _hours(qint64 seconds, const AppLocalizations& l10n)
{
    if (seconds < 3600) return l10n.durationMinutes(nearestWhole(double(seconds) / 60));
    return l10n.durationHours(nearestWhole(double(seconds) / 3600));
}

}  // namespace library
