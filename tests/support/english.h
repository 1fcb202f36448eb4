#pragma once

#include <QString>

#include "l10n/l10n.h"

// The English message table, whatever language the test runs in.
inline const AppLocalizations& english() { return l10n::l10nForTag(QStringLiteral("en")); }
