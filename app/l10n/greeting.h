#pragma once

// The time-of-day greeting above a source's home page.

#include <QString>
#include <QTime>

#include "l10n/app_localizations.h"

namespace l10n {

// The greeting for a local wall-clock time: hours 0-4 late night, 5-10
// morning, 11-12 noon, 13-17 afternoon, 18-23 evening.
QString greeting(const QTime& localTime, const AppLocalizations& table);

}  // namespace l10n
