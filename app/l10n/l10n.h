#pragma once

// The current message table and locale, the language choice and the language
// tags handed to plug-ins. Depends on QtCore only: plug-in worker threads use
// it too.
//
// Every thread has its own current table, locale and change callback. The
// main thread's are kept in step with the window by syncGlobalL10n; a plug-in
// worker sets its own table with setL(l10nForTag(tag)). A thread that never
// sets them sees the simplified-Chinese table and the locale zh.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/formatting.h"

namespace l10n {

using LocaleCallback = std::function<void(const Locale&)>;

// The calling thread's current table.
const AppLocalizations& L();
// Replaces the calling thread's current table (a worker's language message).
void setL(const AppLocalizations& table);

// The calling thread's current interface locale (zh until synchronised).
const Locale& currentLocale();

// The calling thread's callback for a change of locale; empty at start. The
// application state installs it once: l10n::onLocaleChange() = ...;
LocaleCallback& onLocaleChange();

// Brings the current table and locale in step with the window's resolved
// locale: the table becomes that locale's table on every call, and when the
// locale differs from the current one, onLocaleChange (when set) is called
// with it afterwards.
void syncGlobalL10n(const Locale& frameLocale);

// The supported locales in the order the language menu lists them:
// de, en, es, fr, ja, ko, ru, zh, zh-Hant.
const QList<Locale>& supportedLocales();

// The application's locale from the preferred locales (none: en). The first
// preferred locale that matches decides; a Chinese one always matches (zh-Hant
// for the script Hant or the countries TW, HK and MO, else zh); another matches
// the first supported entry of its language, which is returned as it stands.
Locale resolveAppLocale(const std::optional<QList<Locale>>& preferred,
                        const QList<Locale>& supported = supportedLocales());

// The operating system's preferred interface locales, in its order; none when
// it names none.
std::optional<QList<Locale>> systemPreferredLocales();

// The table for a language tag such as "zh-TW", "ZH_tw", "de" or "pt-BR":
// traditional Chinese for zh with a part tw, hk, mo or hant; otherwise the
// language's own table, or English for a language without one. Never fails.
const AppLocalizations& l10nForTag(const QString& tag);

// The tag plug-ins receive and data-cache keys carry: "zh-TW" for Chinese in
// the script Hant, "zh-CN" for other Chinese, else the canonical language code.
QString bcp47Of(const Locale& locale);

}  // namespace l10n
