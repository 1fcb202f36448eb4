#pragma once

// What the source pages share beyond their views: the notice of a plug-in
// that is not loaded, the lookup of a registered source, and view tracks of
// a result's tracks.

#include <QList>
#include <memory>

#include "music/models.h"
#include "state/data.h"

class AppState;
class Notice;
class Source;

namespace remote {

// "Plugin <id> is not loaded. …", without a button.
Notice* _missing(const QString& sourceId, QWidget* parent = nullptr);
// The registered source with the id, or null. Views that call it bind the
// sources area, so they show a plug-in once it has loaded.
std::shared_ptr<Source> _src(const AppState& state, const QString& sourceId);
// The tracks in order as view tracks; a track without a source gets the page's.
// Reads nothing of the state: any thread may run it.
QList<data::Track> _tracks(const QList<Track>& tracks, const QString& sourceId);
// Pages of more tracks than this convert them on a worker thread (a hundred
// thousand take the main loop several frames).
inline constexpr qsizetype kConvertedOnTheSpot = 2000;

}  // namespace remote
