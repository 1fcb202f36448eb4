// The start of a benchmark that shows the program's window over a generated
// library.
#pragma once

#include <QString>
#include <QStringList>

namespace bench {

// A headless run in `home` (see prepareHeadlessRun) whose usage reports and
// update checks go nowhere, with the program's heap arenas; before the
// application object is made.
void prepareLibraryRun(const QString& home);

// A headless run in `home` (see prepareHeadlessRun) with `count` generated
// files with covers below <home>/Music, the program's music folder in its
// settings. Prints how many files, where the window will be (`shown`) and how
// long writing them took. The paths written, or none when a file could not be.
QStringList prepareLibraryHome(const QString& home, int count, const char* shown);

}  // namespace bench
