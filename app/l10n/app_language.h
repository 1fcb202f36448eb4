#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "l10n/app_locale.h"

class AppLocalizations;

// One interface language the user can choose, as stored under the settings
// key "lang" and listed in the language menu.
struct AppLanguage {
    QString code;        // the stored value: "system", "zh", "zh_Hant", "en", ...
    QString nativeName;  // the menu's label; empty for "system"
    // The chosen interface locale; none for "system", where the operating
    // system's language list decides.
    std::optional<l10n::Locale> locale;
    QString tag;  // BCP-47 tag; empty for "system"

    // The ten languages in menu order, "system" first.
    static const QList<AppLanguage>& all();

    // The entry whose code equals `code` exactly; any other text, the empty
    // one included, gives the "system" entry.
    static const AppLanguage& byCode(QStringView code);

    // The menu's label: "Follow System" in the table's language for the
    // "system" entry, else the native name.
    QString displayName(const AppLocalizations& messages) const;

    bool operator==(const AppLanguage& other) const = default;
};
