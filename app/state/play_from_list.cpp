/*
 * Starts a list as a queue from the chosen track, or toggles playback when that track is already
 * the current one.
 */
#include "state/play_from_list.h"

#include "state/app_state.h"

namespace play_from_list {

bool unavailable(const data::Track& track) { return track.track && track.track->unavailable; }

QList<data::Track> playable(const QList<data::Track>& tracks)
{
    QList<data::Track> out;
    out.reserve(tracks.size());
    for (const data::Track& track : tracks) {
        if (!unavailable(track)) out << track;
    }
    return out;
}

void play(AppState& app, const QList<data::Track>& tracks, qsizetype index, const QString& queueName)
{
    if (index < 0 || index >= tracks.size() || unavailable(tracks[index])) return;
    if (tracks[index].key() == app.track().key()) {
        app.togglePlay();
        return;
    }
    // With A, an unavailable B, C and D, index 3 counts A and C, so start is 2, D's place in the
    // filtered list.
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        if (!unavailable(tracks[i])) ++start;
    }
    app.playList(playable(tracks), {}, queueName, std::nullopt, start);
}

}  // namespace play_from_list
