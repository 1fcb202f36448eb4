#pragma once

// Playing a page's list of tracks from one of them: what a double click on a
// track row, its play button or its cover does wherever a list shows.

#include <QList>
#include <QString>

#include "state/data.h"

class AppState;

namespace play_from_list {

// Whether the track is one its source says cannot play.
bool unavailable(const data::Track& track);

// The tracks of the list that can play, in order.
QList<data::Track> playable(const QList<data::Track>& tracks);

// The list's track at `index`: on the current track play and pause toggle;
// any other track starts the list's playable tracks as a queue named
// `queueName`, at this track's place among them. An unavailable track or an
// index outside the list does nothing.
void play(AppState& app, const QList<data::Track>& tracks, qsizetype index, const QString& queueName);

}  // namespace play_from_list
