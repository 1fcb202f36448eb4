/*
 * Maps a locale to the shared message table of its language. Both functions decide on the
 * canonical language code, so a deprecated code is replaced before it is compared. Only the lookup
 * also reads the script, to tell the two Chinese tables apart.
 */
#include "l10n/app_localizations.h"

#include "core/errors.h"
#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_ko.h"
#include "l10n/app_localizations_ru.h"
#include "l10n/app_localizations_zh.h"
#include "l10n/app_localizations_zh_hant.h"

// AppLocalizations::of lives in l10n.cpp, beside the current tables.

bool AppLocalizations::isSupported(const l10n::Locale& locale)
{
    // These languages must be the ones lookupAppLocalizations has a table for; one listed only
    // here would be reported as supported and then throw there.
    const QString language = locale.canonicalLanguage();
    return language == u"de" || language == u"en" || language == u"es" || language == u"fr" || language == u"ja" ||
           language == u"ko" || language == u"ru" || language == u"zh";
}

namespace app_localizations {

const AppLocalizations& lookupAppLocalizations(const l10n::Locale& locale)
{
    // All the tables are built together on the first call and live until the process ends, so
    // callers may keep the returned address, as l10n::setL does.
    static const AppLocalizationsDe de;
    static const AppLocalizationsEn en;
    static const AppLocalizationsEs es;
    static const AppLocalizationsFr fr;
    static const AppLocalizationsJa ja;
    static const AppLocalizationsKo ko;
    static const AppLocalizationsRu ru;
    static const AppLocalizationsZh zh;
    static const AppLocalizationsZhHant zhHant;

    const QString language = locale.canonicalLanguage();
    // Has to come before the plain zh test below, which would otherwise take every Chinese locale.
    // The comparison is exact and relies on the constructor's "Hant" spelling.
    if (language == u"zh" && locale.scriptCode == u"Hant") return zhHant;
    if (language == u"de") return de;
    if (language == u"en") return en;
    if (language == u"es") return es;
    if (language == u"fr") return fr;
    if (language == u"ja") return ja;
    if (language == u"ko") return ko;
    if (language == u"ru") return ru;
    if (language == u"zh") return zh;
    throw ArgumentError(QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
                        locale.toString() +
                        QStringLiteral("\". The generated message tables have no table for this language, "
                                       "which is a fault of the tables, not of the caller."));
}

}  // namespace app_localizations
