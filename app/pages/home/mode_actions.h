#pragma once

// What the modes section does with a mode, apart from how it is drawn: its
// tracks as queue entries, the covers of its hero, the cover of its tile,
// and the play, open, start and next actions, all through the state.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "music/models.h"
#include "state/data.h"

class AppState;

namespace home_sections {

// The mode's tracks, each given the source, as queue entries.
QList<data::Track> modeTracks(const QString& sourceId, const Mode& mode);
// Those whose track is not flagged unavailable.
QList<data::Track> playableTracks(const QString& sourceId, const Mode& mode);

// The covers of a covers hero, front first: the first three tracks' images,
// or the mode's own image when it has no tracks.
QStringList heroCovers(const QString& sourceId, const Mode& mode);

// The state plays this station.
bool isCurrentStation(const AppState& app, const QString& sourceId, const QString& stationId);

// The tile's cover: the mode's image, for a station the current item's image
// when that item comes from the source, else the first track's album image.
QString tileCoverUrl(const AppState& app, const QString& sourceId, const Mode& mode);

// The tile's play action (toggles a playing station) and its open action
// (the playlist's page when it has one, else the play action).
void playMode(AppState& app, const QString& sourceId, const Mode& mode);
void openMode(AppState& app, const QString& sourceId, const Mode& mode);

// What a station hero shows on a build. While its station plays, the cached
// preview follows the queue from the current item on.
struct StationShown {
    bool current = false;
    bool playing = false;
    QList<data::Track> list;
    std::optional<data::Track> track;
};
StationShown stationShown(const AppState& app, const QString& sourceId, const Mode& mode);

// Starts the station with the cached preview as its first tracks.
void startStation(AppState& app, const QString& sourceId, const Mode& mode);
// Skips while the station plays; else drops the first preview track when
// more than one is left and starts the station.
void nextInStation(AppState& app, const QString& sourceId, const Mode& mode);

}  // namespace home_sections
