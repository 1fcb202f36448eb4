#pragma once

#include <QStringList>

namespace theme {

// Registers the program's fonts (the three Archivo roles at their weights)
// with the font database; later calls do nothing while they are registered.
// Returns the families that are registered.
QStringList loadFonts();

// Picks up installed or removed system fonts: the font database is read
// again, our fonts are registered again, and every widget repaints.
void reloadFonts();

}  // namespace theme
