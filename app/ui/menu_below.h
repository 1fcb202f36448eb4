#pragma once

#include "ui/menu.h"

class QWidget;

namespace common {

// Opens the menu 6 px below the bottom-left corner of the view.
void menuBelow(QWidget* context, MenuSpec spec);

// Where menuBelow opens a menu for the view, in its window's coordinates.
QPoint menuBelowPosition(const QWidget* context);

}  // namespace common
