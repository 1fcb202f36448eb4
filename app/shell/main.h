#pragma once

#include <QByteArray>
#include <QList>

namespace app {

// The application's entry function, run once by the user-interface engine
// inside the main window: it prepares the process (log, HTTP settings, audio
// library, date formatting) and then runs the root view. The arguments are the
// program's own, as UTF-8; the application reads none of them.
void main(const QList<QByteArray>& args);

}  // namespace app
