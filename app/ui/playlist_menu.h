#pragma once

// The context menu of a playlist: play and shuffle.

#include <QCoroTask>
#include <QString>
#include <functional>

#include "ui/menu.h"

class AppState;
class QWidget;

namespace menus {

// Starts the playlist; shuffle waits for it before turning shuffle on.
using PlayAction = std::function<QCoro::Task<void>()>;

MenuSpec playlistMenu(QWidget* context, AppState& app, const QString& cover, const QString& subtitle, PlayAction play,
                      const QString& title);

}  // namespace menus
