#pragma once

// The relative "added" date of a track: Today, Yesterday, days ago within a
// week, then the month and day in the current year and the full date before.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class AppLocalizations;

namespace library {

// With the process-wide message table and today's local date; "" without a time.
QString addedText(const std::optional<QDateTime>& time);
// The same against the given local date (times after it read as today).
QString addedText(const std::optional<QDateTime>& time, const QDate& today, const AppLocalizations& l10n);

}  // namespace library
