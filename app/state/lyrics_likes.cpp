#include "state/app_state.h"

// Lyrics, station queues and likes as far as playback reaches them. The
// features themselves come later; until then these hooks change nothing.

// Asks the tracks' sources whether the user likes them, so the heart shows.
void AppState::checkLiked(const QList<data::Track>&) {}

// The station a queue of the origin "station:<source>/<station>" plays.
std::optional<QueueStation> AppState::station() const { return std::nullopt; }

// Fetches the next batch of a station queue before it runs out.
void AppState::_topUpStation() {}

// Shows the track's lyrics at once when they are cached; true when it did.
bool AppState::_applyCachedLyrics(const data::Track&) { return false; }

// Loads the track's lyrics for the lyric view.
void AppState::_loadLyrics(const data::Track&) {}
