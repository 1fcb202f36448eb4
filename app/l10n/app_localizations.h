#pragma once

#include <QList>
#include <QString>

#include "l10n/app_locale.h"

class QObject;

// The message table of one interface language: one accessor per message key,
// returning the key's text with its arguments inserted unchanged (text
// arguments as given, integers in plain decimal digits). The keys and their
// texts live in app/l10n/messages; the build generates the accessors and one
// subclass per language (AppLocalizationsDe ... AppLocalizationsZhHant, the
// last deriving from AppLocalizationsZh and overriding only what differs).
// Tables are stateless; the instances are shared and live for the process.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // The table the views use: without a view context of their own in Qt,
    // this is the main thread's current table (l10n::L on the main thread).
    static const AppLocalizations& of(const QObject* context = nullptr);

    // Whether a table exists for the locale's language, whatever its script
    // and country.
    static bool isSupported(const l10n::Locale& locale);

    // "de", "en", ..., "zh", "zh_Hant".
    virtual QString localeName() const = 0;

#include "l10n/app_localizations_accessors.inc"

protected:
    AppLocalizations() = default;
    AppLocalizations(const AppLocalizations&) = default;
};

namespace app_localizations {

// The table for a locale: zh with script Hant gives the traditional-Chinese
// table, any other zh the simplified one, the other supported languages their
// own. Throws ArgumentError for a language without a table.
const AppLocalizations& lookupAppLocalizations(const l10n::Locale& locale);

}  // namespace app_localizations
