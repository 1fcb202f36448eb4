/*
 * Turns a time into a short localized date by counting calendar days, not hours, so 23:59 last
 * night is already yesterday.
 */
#include "pages/library/added_text.h"

#include "l10n/app_localizations.h"
#include "l10n/l10n.h"

namespace library {

QString addedText(const std::optional<QDateTime>& time) { return addedText(time, QDate::currentDate(), l10n::L()); }

QString addedText(const std::optional<QDateTime>& time, const QDate& today, const AppLocalizations& l10n)
{
    if (!time || !time->isValid()) return {};
    // A time in another zone is converted first, as its own date may differ from the local one.
    const QDate date = time->timeSpec() == Qt::LocalTime ? time->date() : time->toLocalTime().date();
    const qint64 days = date.daysTo(today);
    if (days < 1) return l10n.timeToday();
    if (days == 1) return l10n.timeYesterday();
    if (days < 7) return l10n.timeDaysAgo(days);
    if (date.year() == today.year()) return l10n.dateMonthDay(date.month(), date.day());
    return l10n.dateYearMonthDay(date.year(), date.month(), date.day());
}

}  // namespace library
