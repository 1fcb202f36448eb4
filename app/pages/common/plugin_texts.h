#pragma once

// The texts of the plug-in pages: a plug-in's own translation of its texts,
// the version label and the descriptions of its network and program
// permissions, its capabilities and its own navigation pages.

#include <QSet>
#include <QString>
#include <QStringList>

class AppLocalizations;

namespace plugin {
struct PluginManifest;
}

namespace plugin_ui {

// The plug-in's translation of its text for the current interface language
// (the text itself when it has none).
QString pluginTr(const QString& folder, const QString& text);

// "" for an empty version, the version as it is when it starts with "v",
// else "v" before it.
QString versionLabel(const QString& version);

// Whether a network pattern, as given, is a reference to the server of a
// setting ("{setting:KEY}"); the key, or empty.
QString serverReferenceKey(const QString& pattern);

// The manifest's network permission in words. The long form names every
// pattern; the short form (a card's line) names two and counts the rest.
QString hostsText(const plugin::PluginManifest& manifest, const AppLocalizations& l, bool shortForm = false);

// The programs a plug-in may start: "any local program", or the last path
// segment of each pattern, each named once.
QString programsText(const QStringList& patterns, const AppLocalizations& l);

// The labels of the capability groups the operations fall in, in the groups' order.
QStringList capabilityLabels(const QSet<QString>& operations, const AppLocalizations& l);

// The titles of the plug-in's own navigation pages (not the built-in ones),
// in the plug-in's words.
QStringList navTitles(const plugin::PluginManifest& manifest, const QString& folder);

}  // namespace plugin_ui
