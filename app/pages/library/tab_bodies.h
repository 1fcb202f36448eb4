#pragma once

// The body each library tab shows.

#include <QString>

class AppState;
class QWidget;

namespace library {

// The body of `tab` ("albums", "songs", "playlists", "artists"); an unknown
// tab shows the albums.
QWidget* makeTabBody(AppState& app, const QString& tab, QWidget* parent);

}  // namespace library
