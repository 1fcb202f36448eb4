#pragma once

// A track of the song grid as a track row: its cover (a play button under
// the pointer, the equaliser while it is current), name, artist links, a
// heart while hovered or liked, and its length. A double click plays, a
// secondary click opens the track menu; an unavailable track is drawn faint
// and does not play.

#include "state/data.h"
#include "ui/track_row_host.h"

class AppState;

namespace home_sections {

class SongCell : public TrackRowHost {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;
    static constexpr double kInset = 8;
    static constexpr double kCover = 40;
    static constexpr double kCoverGap = 12;
    static constexpr double kNameGap = 2;
    static constexpr double kHeart = 16;
    static constexpr double kGap = 8;
    static constexpr double kDuration = 40;

    static track_row::Look look();

    // The cell of the list's track at `index`; playing it plays the list as
    // a queue of the name.
    SongCell(AppState& app, QList<data::Track> tracks, qsizetype index, QString queueName, QWidget* parent = nullptr);

    const data::Track& track() const { return tracks().at(first()); }
    TrackRowState state() const { return stateOf(first()); }

    QSize sizeHint() const override { return QSize(300, kHeight); }
};

}  // namespace home_sections
