/*
 * Keeps a current message table, locale and change callback for each thread, and works out which
 * locale to use. Preferred locales are reduced to a supported one by resolveAppLocale, and
 * syncGlobalL10n then makes a resolved locale current. The main thread's table is also published
 * through an atomic pointer, so that AppLocalizations::of can serve other threads. Until a table
 * is set, readers get the simplified-Chinese one.
 */
#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <atomic>

namespace l10n {

namespace {

const AppLocalizations& simplifiedChinese()
{
    return app_localizations::lookupAppLocalizations(Locale(QStringLiteral("zh")));
}

struct ThreadState {
    const AppLocalizations* table = nullptr;  // null: the simplified-Chinese table
    Locale locale{QStringLiteral("zh")};
    LocaleCallback onLocaleChange;
};

ThreadState& threadState()
{
    // Built on a thread's first use and destroyed with it, so references from currentLocale and
    // onLocaleChange must not outlive the thread.
    thread_local ThreadState state;
    return state;
}

// The main thread's table, readable from anywhere for AppLocalizations::of.
std::atomic<const AppLocalizations*> mainThreadTable{nullptr};

// Without an application object, no thread counts as the main one.
bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isChineseRegionOrScript(const QString& part)
{
    return part == u"tw" || part == u"hk" || part == u"mo" || part == u"hant";
}

}  // namespace

const AppLocalizations& L()
{
    const AppLocalizations* table = threadState().table;
    return table ? *table : simplifiedChinese();
}

void setL(const AppLocalizations& table)
{
    // Only the address is kept, so the table must outlive its use here; those from
    // lookupAppLocalizations last for the process.
    threadState().table = &table;
    // Only the main thread publishes its table, so a worker's language never reaches
    // AppLocalizations::of.
    if (onMainThread()) mainThreadTable.store(&table);
}

const Locale& currentLocale() { return threadState().locale; }

LocaleCallback& onLocaleChange() { return threadState().onLocaleChange; }

void syncGlobalL10n(const Locale& frameLocale)
{
    ThreadState& state = threadState();
    // Compared before the stored locale is overwritten; afterwards the two would always be equal.
    const bool changed = !(frameLocale == state.locale);
    state.locale = frameLocale;
    // Set before the callback runs, so that a callback reading L() already sees the new language.
    // The locale must have a table, or the lookup throws.
    setL(app_localizations::lookupAppLocalizations(frameLocale));
    if (changed && state.onLocaleChange) state.onLocaleChange(frameLocale);
}

const QList<Locale>& supportedLocales()
{
    static const QList<Locale> locales{
        Locale(QStringLiteral("de")),
        Locale(QStringLiteral("en")),
        Locale(QStringLiteral("es")),
        Locale(QStringLiteral("fr")),
        Locale(QStringLiteral("ja")),
        Locale(QStringLiteral("ko")),
        Locale(QStringLiteral("ru")),
        Locale(QStringLiteral("zh")),
        Locale(QStringLiteral("zh"), QStringLiteral("Hant")),
    };
    return locales;
}

Locale resolveAppLocale(const std::optional<QList<Locale>>& preferred, const QList<Locale>& supported)
{
    const Locale english(QStringLiteral("en"));
    if (!preferred) return english;
    for (const Locale& locale : *preferred) {
        const QString language = locale.canonicalLanguage();
        // Chinese is settled here without consulting the supported list. For the preferences
        // pt-BR, zh-HK, en, the first matches nothing and the second returns zh-Hant, so en is
        // never reached.
        if (language == u"zh") {
            const QString country = locale.countryCode.toUpper();
            const bool traditional =
                locale.scriptCode == u"Hant" || country == u"TW" || country == u"HK" || country == u"MO";
            return traditional ? Locale(QStringLiteral("zh"), QStringLiteral("Hant")) : Locale(QStringLiteral("zh"));
        }
        for (const Locale& candidate : supported) {
            if (candidate.canonicalLanguage() == language) return candidate;
        }
    }
    return english;
}

std::optional<QList<Locale>> systemPreferredLocales()
{
    const QStringList tags = QLocale::system().uiLanguages();
    // An empty answer becomes "none", which resolveAppLocale turns into English.
    if (tags.isEmpty()) return std::nullopt;
    QList<Locale> locales;
    for (const QString& tag : tags) locales << Locale::fromTag(tag);
    return locales;
}

const AppLocalizations& l10nForTag(const QString& tag)
{
    const QStringList parts = tag.split(QRegularExpression(QStringLiteral("[-_]")));
    const QString language = parts.first().toLower();
    Locale locale(language);
    if (language == u"zh") {
        // Starts after the language, so "mo" is tested only as a region: "zh-MO" becomes zh-Hant,
        // while a bare "mo" is a language code.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (isChineseRegionOrScript(parts[i].toLower())) {
                locale = Locale(QStringLiteral("zh"), QStringLiteral("Hant"));
                break;
            }
        }
    }
    // Resolving first yields a locale that has a table, so the lookup does not throw: "pt-BR" is
    // reduced to pt, finds no match and becomes en.
    return app_localizations::lookupAppLocalizations(resolveAppLocale(QList<Locale>{locale}));
}

QString bcp47Of(const Locale& locale)
{
    const QString language = locale.canonicalLanguage();
    // Only the script decides, so zh with country TW and no script gives "zh-CN". Locales from
    // resolveAppLocale already carry Hant in that case.
    if (language == u"zh") return locale.scriptCode == u"Hant" ? QStringLiteral("zh-TW") : QStringLiteral("zh-CN");
    return language;
}

}  // namespace l10n

const AppLocalizations& AppLocalizations::of(const QObject*)
{
    if (l10n::onMainThread()) return l10n::L();
    // Null until the main thread first calls setL, which is when the fallback below applies.
    const AppLocalizations* table = l10n::mainThreadTable.load();
    return table ? *table : l10n::simplifiedChinese();
}
