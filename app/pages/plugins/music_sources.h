#pragma once

// The music sources the user can switch between, their status lines and the
// switch itself, as the source switcher and the plug-in pages show them.

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "music/models.h"

class AppState;
class Source;

namespace plugin {
struct PluginManifest;
}

namespace plugin_ui {

struct MusicSource {
    QString id;
    QString name;
    bool operator==(const MusicSource&) const = default;
};

// A status line: its text and, for a warning, its colour.
struct SourceLine {
    std::optional<QColor> color;
    QString text;
};

// The running sources other than the local one: the plug-ins in their order,
// then any other registered source (a stand-in source of the views' tests
// and the gallery).
QList<std::shared_ptr<Source>> runningSources(const AppState& state);
// The running source of the id, or null.
std::shared_ptr<Source> runningSource(const AppState& state, const QString& id);
// A source's display name: a plug-in's manifest name in the plug-in's own
// words, another source's name.
QString sourceName(const Source& source);

// "local" first, then every running source that can "library" or "search"
// or is the current source.
QList<MusicSource> musicSources(const AppState& state);

// Local: scanning, the album count or no folders; a plug-in: a setting it
// still needs (a warning), the account signed in, not signed in, else its
// author; an id that does not run: an empty line.
SourceLine sourceLine(AppState& state, const QString& id);

// Switches to the source and says so in a toast; nothing for the current one.
void useSource(AppState& state, const QString& id, const QString& name);

// The setting a "{setting:KEY}" network pattern names whose value is still
// empty, or none. `value` gives a setting's current value ("" when unset).
std::optional<Setting> missingServer(const plugin::PluginManifest& manifest,
                                     const std::function<QString(const QString& key)>& value);

}  // namespace plugin_ui
