#pragma once

// Local wall-clock readings of many times at once. Asking the system time
// zone costs microseconds a call (the C library looks at the zone file each
// time when TZ is unset), so the offset is asked once per day and kept
// whenever it is the same at both ends of that day.

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace library {

class WallClock {
public:
    // The local date and time as milliseconds: Julian day × 86 400 000 plus
    // the milliseconds of the day. Orders local times as their instants do
    // but for the repeated hour when clocks go back.
    qint64 ms(const QDateTime& time);
    // The local date.
    QDate date(const QDateTime& time);

private:
    static constexpr qint64 kDayMs = 86'400'000;
    // Offsets in seconds by UTC day number; kVaries for a day with a change.
    static constexpr int kVaries = 1 << 30;
    int dayOffset(qint64 utcDay);
    QHash<qint64, int> offsets_;
};

}  // namespace library
