#pragma once

// Locale-aware formatting that a fixed message text cannot do. Each helper
// takes the locale explicitly (l10n::currentLocale() or a view's locale).

#include <QDateTime>
#include <QString>

#include "l10n/app_locale.h"

namespace l10n {

// The separator between the items of a list of names: "、" for Chinese and
// Japanese, ", " otherwise.
QString listJoiner(const Locale& locale);

// A compact count for play, comment and like counts: 1.5K, 12 万, 3億, 1억 ...
// Negative counts and counts below the first unit are written plainly.
QString formatShortCount(qint64 count, const Locale& locale);

// The long date above the home greeting: weekday, month name and day in the
// locale's own order and words ("Tuesday, March 5", "3月5日星期二"), from the
// wall-clock date of time. A locale without date data gets the en_US form.
QString formatHomeDate(const QDateTime& time, const Locale& locale);

}  // namespace l10n
