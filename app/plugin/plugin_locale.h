#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// A plug-in's own translations: <plug-in folder>/locales/<tag>.json, flat
// JSON objects from a text of the plug-in to its translation.
namespace plugin {

using PluginMessages = QHash<QString, QString>;

// The file names (without ".json") tried for a language tag, best first.
// Chinese never falls back across scripts.
QStringList _candidates(const QString& tag);

// The table of a file, or none when it is missing, unreadable, not JSON or
// not an object. Values that are not texts are taken in their text form.
std::optional<PluginMessages> _readJsonMap(const QString& path);

// The plug-in's table for a language tag: the first candidate that reads,
// else another region of the same language (file-name order; not for
// Chinese), else an empty table.
PluginMessages loadPluginLocale(const QString& folder, const QString& tag);

// The translation of a text, or the text itself. Tables are read once per
// (folder, tag) and kept until clearPluginLocaleCache. Main thread only.
QString pluginTranslate(const QString& folder, const QString& tag, const QString& text);
void clearPluginLocaleCache();

}  // namespace plugin
