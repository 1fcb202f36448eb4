#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace gallery {

// The window's faults at its present size: texts of the interface's own
// (messages of the table in the file) that are painted cut, controls under
// the mini player that no scrolling lifts clear of it, and widgets their
// layout gives less height than they ask for. Paints the window once to hear
// the cuts.
QStringList fitFaults(QWidget* window, const QString& messagesFile);

// The size the fit check shows a route at: the smallest main window.
inline constexpr int kFitWidth = 1280;
inline constexpr int kFitHeight = 800;

}  // namespace gallery
