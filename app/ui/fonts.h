#pragma once

#include <QStringList>

namespace theme {

// Registers the program's fonts (the three Archivo roles at their weights)
// with the font database; later calls do nothing while they are registered.
// Returns the families that are registered.
QStringList loadFonts();

// Begins registering the program's fonts on a thread of its own, so that the
// work overlaps what the main thread does before its first text; loadFonts
// waits for it. Call once the application object exists.
void startLoadingFonts();
// Waits for the registration startLoadingFonts began, if it still runs.
void waitForFonts();

// Picks up installed or removed system fonts: the font database is read
// again, our fonts are registered again, and every widget repaints.
void reloadFonts();

}  // namespace theme
