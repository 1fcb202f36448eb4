#pragma once

// The context menu of an album: play, shuffle, save (where its source can)
// and the artist page.

#include "state/data.h"
#include "ui/menu.h"

class AppState;
class QWidget;

namespace menus {

MenuSpec albumMenu(QWidget* context, AppState& app, const data::Album& album);

}  // namespace menus
