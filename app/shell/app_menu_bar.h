#pragma once

class AppState;
class QWidget;

// The platform menu bar around the window's content. This platform shows
// none, so the child comes back unchanged and the state is not used.
QWidget* AppMenuBar(AppState& app, QWidget* child);
