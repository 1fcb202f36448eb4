/*
 * Tests the hour against rising upper bounds, so the order of the checks matters; an invalid QTime
 * has hour -1 and gets the late-night text.
 */
#include "l10n/greeting.h"

namespace l10n {

QString greeting(const QTime& localTime, const AppLocalizations& table)
{
    const int hour = localTime.hour();
    if (hour < 5) return table.greetingLateNight();
    if (hour < 11) return table.greetingMorning();
    if (hour < 13) return table.greetingNoon();
    if (hour < 18) return table.greetingAfternoon();
    return table.greetingEvening();
}

}  // namespace l10n
