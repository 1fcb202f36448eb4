/*
 * Tries minutes, hours and days in turn and uses a calendar date from 30 days on. The short
 * overload reads the clock and passes it to the other, which does the work.
 */
#include "pages/comments/comment_time.h"

#include "l10n/app_localizations.h"

namespace comments {

namespace {
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;
constexpr qint64 kMonthDays = 30;
}  // namespace

QString commentTime(qint64 ms, const AppLocalizations& messages)
{
    return commentTime(ms, messages, QDateTime::currentDateTime());
}

QString commentTime(qint64 ms, const AppLocalizations& messages, const QDateTime& now)
{
    if (ms < 1) return {};
    // Whole units, truncated towards zero: a time in the future is "just now".
    const qint64 d = now.toMSecsSinceEpoch() - ms;
    if (d / kMinuteMs < 1) return messages.timeJustNow();
    if (d / kHourMs < 1) return messages.timeMinutesAgo(d / kMinuteMs);
    // 90 minutes end here: the day quotient is 0 and 5400000 / 3600000 truncates to 1 hour.
    if (d / kDayMs < 1) return messages.timeHoursAgo(d / kHourMs);
    if (d / kDayMs < kMonthDays) return messages.timeDaysAgo(d / kDayMs);
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    // Both years are taken in local time, so they compare correctly around New Year.
    if (date.year() == now.toLocalTime().date().year()) return messages.dateMonthDay(date.month(), date.day());
    return messages.dateYearMonthDay(date.year(), date.month(), date.day());
}

}  // namespace comments
