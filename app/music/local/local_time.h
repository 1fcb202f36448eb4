#pragma once

// File times in the system's local time. The time zone is read once per
// thread and its offsets are kept for the stretches between two changes, so a
// library of many files costs no time-zone work per file.

#include <QDateTime>
#include <QString>

namespace local {

// Seconds local time is ahead of UTC at the moment.
int localOffsetSeconds(qint64 msecsSinceEpoch);

// The moment at its local offset; milliseconds (microseconds are dropped).
QDateTime localDateTime(qint64 microsecondsSinceEpoch);

// ISO-8601 local date and time with milliseconds, and microseconds when they
// are not zero ("2024-03-01T12:34:56.789").
QString timeText(qint64 microsecondsSinceEpoch);

}  // namespace local
