/*
 * Holds the fixed list of interface languages and looks entries up in it. The list is built once,
 * on the first call of all(), and byCode hands out references into it, so both share the same
 * entries for the life of the process.
 */
#include "l10n/app_language.h"

#include "l10n/app_localizations.h"

namespace {

AppLanguage entry(const char* code, const char* nativeName, std::optional<l10n::Locale> locale, const char* tag)
{
    return AppLanguage{QString::fromUtf8(code), QString::fromUtf8(nativeName), std::move(locale),
                       QString::fromUtf8(tag)};
}

l10n::Locale localeOf(const char* language, const char* script = "")
{
    return l10n::Locale(QString::fromLatin1(language), QString::fromLatin1(script));
}

}  // namespace

const QList<AppLanguage>& AppLanguage::all()
{
    // The order is the menu order, and the first entry also serves byCode as its fallback. Stored
    // codes and tags differ for Chinese: "zh_Hant" goes with "zh-TW".
    static const QList<AppLanguage> languages = {
        entry("system", "", std::nullopt, ""),
        entry("zh", "简体中文", localeOf("zh"), "zh-CN"),
        entry("zh_Hant", "繁體中文", localeOf("zh", "Hant"), "zh-TW"),
        entry("en", "English", localeOf("en"), "en"),
        entry("ja", "日本語", localeOf("ja"), "ja"),
        entry("ko", "한국어", localeOf("ko"), "ko"),
        entry("fr", "Français", localeOf("fr"), "fr"),
        entry("de", "Deutsch", localeOf("de"), "de"),
        entry("es", "Español", localeOf("es"), "es"),
        entry("ru", "Русский", localeOf("ru"), "ru"),
    };
    return languages;
}

const AppLanguage& AppLanguage::byCode(QStringView code)
{
    const QList<AppLanguage>& languages = all();
    for (const AppLanguage& language : languages) {
        if (language.code == code) return language;
    }
    // Relies on "system" standing first in the list.
    return languages.constFirst();
}

QString AppLanguage::displayName(const AppLocalizations& messages) const
{
    // The "system" entry has an empty nativeName, so its label has to come from the message table.
    return code == QLatin1String("system") ? messages.langSystem() : nativeName;
}
