/*
 * Translates plug-in texts with JSON tables from the plug-in's locales folder. pluginTranslate
 * asks a cache keyed by folder and tag; on a miss, loadPluginLocale tries the names _candidates
 * derives from the tag, then other regions of the same language. The first table that can be read
 * is used alone, without merging, and texts it lacks come back untranslated. Cached tables stay
 * until clearPluginLocaleCache, so changed files show only after that call.
 */
#include "plugin/plugin_locale.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "core/files.h"
#include "core/json.h"
#include "core/lenient.h"
#include "plugin/plugin_files.h"

namespace plugin {

namespace {

// Locale files are small; a larger one is not a message table.
constexpr qint64 maxLocaleFile = 4 * 1024 * 1024;

void addWithVariants(QStringList& out, const QString& tag)
{
    const auto add = [&](const QString& t) {
        // The list's order is the order of trying, so a repeated name keeps its earlier place.
        if (!t.isEmpty() && !out.contains(t)) out.append(t);
    };
    add(tag);
    if (tag.contains(QLatin1Char('-'))) add(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (tag.contains(QLatin1Char('_'))) add(QString(tag).replace(QLatin1Char('_'), QLatin1Char('-')));
}

QStringList partsOf(const QString& tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    return tag.split(separators);
}

}  // namespace

// Names run from the most exact to the most general: de-AT gives de-AT, de_AT, de. The tag zh-HK
// gives zh-HK, zh_HK, zh-TW, zh_TW, zh-Hant, zh_Hant, zh.
QStringList _candidates(const QString& rawTag)
{
    QStringList out;
    const QString tag = rawTag.trimmed();
    if (tag.isEmpty()) return out;
    addWithVariants(out, tag);
    const QStringList parts = partsOf(tag);
    const QString language = parts.first().toLower();
    if (language == QLatin1String("zh")) {
        // The parts after the language choose between traditional and simplified script; a bare zh
        // counts as simplified.
        bool traditional = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString part = parts[i].toLower();
            if (part == QLatin1String("tw") || part == QLatin1String("hk") || part == QLatin1String("mo") ||
                part == QLatin1String("hant"))
                traditional = true;
        }
        const QStringList more =
            traditional ? QStringList{"zh-TW", "zh-Hant", "zh-HK", "zh"} : QStringList{"zh-CN", "zh-Hans", "zh"};
        for (const QString& t : more) addWithVariants(out, t);
    } else if (parts.size() > 1) {
        addWithVariants(out, language);
    }
    return out;
}

namespace {

std::optional<PluginMessages> tableOf(const QByteArray& text)
{
    try {
        const Json value = json::parse(text);
        // None sends the loader on to its next file. An empty object is still a table and ends the
        // search.
        if (!value.is_object()) return std::nullopt;
        PluginMessages table;
        for (auto it = value.begin(); it != value.end(); ++it)
            table.insert(json::toQString(it.key()), models::textForm(it.value()));
        return table;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A table of the plug-in's own folder: only a regular file that stays inside
// the folder once its links are resolved.
std::optional<PluginMessages> readTable(const QString& folder, const QString& relative)
{
    try {
        return tableOf(readPluginFile(folder, relative, maxLocaleFile));
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<PluginMessages> _readJsonMap(const QString& path)
{
    try {
        return tableOf(files::readAll(path, maxLocaleFile));
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

PluginMessages loadPluginLocale(const QString& folder, const QString& tag)
{
    const QString locales = folder + QStringLiteral("/locales");
    if (!QFileInfo(locales).isDir()) return {};
    for (const QString& candidate : _candidates(tag)) {
        if (auto table = readTable(folder, QStringLiteral("locales/") + candidate + QStringLiteral(".json")))
            return *table;
    }
    const QString language = partsOf(tag.trimmed()).first().toLower();
    // Chinese stops here, since a table of just any region could be in the other script.
    if (language.isEmpty() || language == QLatin1String("zh")) return {};

    // Another region of the same language, in file-name order.
    const QRegularExpression sameLanguage(
        QStringLiteral("^") + QRegularExpression::escape(language) + QStringLiteral("[-_].+\\.json$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    const QFileInfoList entries = QDir(locales).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Links are skipped in this wider search, whereas an exact candidate may be a link that
        // stays inside the folder.
        if (entry.isSymLink() || !entry.isFile()) continue;
        if (sameLanguage.match(entry.fileName()).hasMatch()) names.append(entry.fileName());
    }
    // Plain string order settles which region wins: for de-LU, de-AT.json is tried before
    // de-CH.json.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        if (auto table = readTable(folder, QStringLiteral("locales/") + name)) return *table;
    }
    return {};
}

namespace {
QHash<QPair<QString, QString>, PluginMessages>& cache()
{
    static QHash<QPair<QString, QString>, PluginMessages> tables;
    return tables;
}
}  // namespace

QString pluginTranslate(const QString& folder, const QString& tag, const QString& text)
{
    if (text.isEmpty() || folder.isEmpty()) return text;
    const auto key = qMakePair(folder, tag);
    auto it = cache().find(key);
    // A plug-in without a fitting table is cached as an empty one, so its folder is searched once
    // per tag and not for every text.
    if (it == cache().end()) it = cache().insert(key, loadPluginLocale(folder, tag));
    return it->value(text, text);
}

void clearPluginLocaleCache() { cache().clear(); }

}  // namespace plugin
