/*
 * Turns instants into local wall-clock milliseconds and dates by adding a cached offset for their
 * UTC day, asking Qt for the full conversion only on days whose offset changes.
 */
#include "pages/library/wall_clock.h"

namespace library {

namespace {

// The Julian day of 1970-01-01.
constexpr qint64 kEpochJulianDay = 2'440'588;

// Rounds down where C++ division rounds towards zero: one millisecond before 1970 belongs to day
// -1, not day 0.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

qint64 wallMsOfLocal(const QDateTime& local)
{
    return local.date().toJulianDay() * 86'400'000 + local.time().msecsSinceStartOfDay();
}

int offsetAt(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc(); }

}  // namespace

int WallClock::dayOffset(qint64 utcDay)
{
    const auto known = offsets_.constFind(utcDay);
    if (known != offsets_.constEnd()) return *known;
    const int start = offsetAt(utcDay * kDayMs);
    const int end = offsetAt((utcDay + 1) * kDayMs - 1);
    // Compares the day's first and last millisecond; kVaries is cached too, so such a day is
    // probed just once.
    const int offset = start == end ? start : kVaries;
    offsets_.insert(utcDay, offset);
    return offset;
}

qint64 WallClock::ms(const QDateTime& time)
{
    // A local time already holds its wall clock.
    if (time.timeSpec() == Qt::LocalTime) return wallMsOfLocal(time);
    const qint64 utc = time.toMSecsSinceEpoch();
    const int offset = dayOffset(floorDiv(utc, kDayMs));
    if (offset == kVaries) return wallMsOfLocal(time.toLocalTime());
    return utc + qint64(offset) * 1000 + kEpochJulianDay * kDayMs;
}

QDate WallClock::date(const QDateTime& time)
{
    if (time.timeSpec() == Qt::LocalTime) return time.date();
    return QDate::fromJulianDay(floorDiv(ms(time), kDayMs));
}

}  // namespace library
