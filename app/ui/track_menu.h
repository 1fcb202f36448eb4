#pragma once

// The context menu of a track: play and queue entries, like and add to
// playlist, the album and artist pages, similar tracks, dislike during a
// station and removal from the playlist it is shown in, each as far as the
// track's source can do it; a plug-in source adds its own entries (when it
// answers in time) and may hide built-in ones by id.

#include <QSet>
#include <QString>
#include <chrono>
#include <functional>

#include "music/models.h"
#include "state/data.h"
#include "ui/menu.h"

class AppState;
class QWidget;

namespace menus {

// How long a plug-in may take to name its entries before the menu does
// without them.
inline constexpr std::chrono::milliseconds kPluginMenuLimit{2000};
// The limit in force; tests shorten it.
std::chrono::milliseconds& pluginMenuLimit();

// The icon names a plug-in entry may use.
const QSet<QString>& pluginIconNames();
// The name when a plug-in entry may use it, else "plugin".
QString pluginIcon(const QString& name);

// The menu of the track; playlist: the id of the playlist view it is opened
// in, else empty; onRemoved runs after the track left that playlist.
MenuSpec trackMenu(QWidget* context, AppState& app, const data::Track& track, const QString& playlist = {},
                   std::function<void()> onRemoved = {});

// The group a plug-in's track menu adds (entries without id or title left
// out), with the ids it hides.
MenuExtra pluginExtra(AppState& app, const TrackMenu& menu, const data::Track& track, const QString& playlist);

}  // namespace menus
