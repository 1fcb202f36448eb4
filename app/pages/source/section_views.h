#pragma once

#include <QList>
#include <QString>

#include "music/models.h"

class AppState;
class QWidget;

namespace remote {

// The views of the section, top to bottom: the heading when it has a title,
// the track list, a 20 px gap after the tracks, and the wrap of album,
// playlist and artist cards.
QList<QWidget*> _section(AppState& app, const QString& sourceId, const Section& section);

}  // namespace remote
