/*
 * Converts both times to local time and subtracts their dates, so 23:59 to 00:01 the next day
 * counts as 1.
 */
#include "l10n/calendar_days.h"

namespace l10n {

QDateTime systemNow() { return QDateTime::currentDateTime(); }

qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

qint64 calendarDaysAgo(const QDateTime& time, const Clock& clock) { return calendarDaysBetween(time, clock()); }

}  // namespace l10n
