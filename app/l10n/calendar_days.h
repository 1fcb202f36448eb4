#pragma once

// Calendar days between local dates, for the relative times of the views
// ("Today", "Yesterday", "3d ago").

#include <QDateTime>
#include <functional>

namespace l10n {

// Where "now" comes from; tests inject a fixed time.
using Clock = std::function<QDateTime()>;

// The system clock.
QDateTime systemNow();

// The number of calendar days from the local date of `from` to the local date
// of `to`: 0 on the same date, 1 when `to` falls on the next date, negative
// when `from` lies after `to`. Counted on dates, not in 24-hour spans, so the
// time of day and a daylight-saving change never move it.
qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to);

// Calendar days from the local date of `time` to today's local date.
qint64 calendarDaysAgo(const QDateTime& time, const Clock& clock = systemNow);

}  // namespace l10n
