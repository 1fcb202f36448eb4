#pragma once

// How the track rows of one song list look: the columns of a row, left to
// right, and the sizes, colours and texts of its parts. Every song list
// (album tracks, playlist table, songs tab, search songs, the now-playing
// lists, the home chart cards) describes its row with one of these and draws
// it with TrackRowView.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "ui/theme.h"

namespace track_row {

enum class Column {
    // The row's number: a play or pause button under the pointer, the playing bars on the current track.
    index,
    // The row's place in a chart: its number alone, in the rank style.
    rank,
    cover,
    // The title over the artist links.
    names,
    // The title alone.
    title,
    album,
    // When the track joined the list.
    added,
    year,
    like,
    duration,
};

// One column. The columns up to the last flexible one start at the row's
// inset, left to right; the columns after it end at the row's trailing inset.
// The flexible columns share what the fixed ones leave; a column of the left
// part is cut where the right part begins.
struct ColumnSpec {
    Column kind = Column::title;
    // The column's width with its lead and gap; 0: a flexible column.
    double width = 0;
    // A flexible column's share of the room left.
    double share = 1;
    // Room inside the column before its content, and after it (a cut text keeps it too).
    double lead = 0;
    double gap = 0;
    // As wide as its text, plus the lead (a duration beside flexible names).
    bool fit = false;
};

struct Look {
    // The drawn height of a row (the list may leave a gap below it).
    double height = 52;
    double inset = 0;
    double trailInset = 0;
    QList<ColumnSpec> columns;

    // The fill of a hovered or current row: its colour at the strength the
    // state asks, faded in over fillMs (0: at once).
    QColor fill;
    double hoverStrength = 1;
    // 0: the current row has no fill of its own.
    double currentStrength = 1;
    double fillRadius = 0;
    int fillMs = 0;

    Qt::Alignment indexAlign = Qt::AlignCenter;
    std::optional<QColor> indexColor;

    theme::TextStyle rank;
    // The first place's colour (the rank style's colour otherwise).
    std::optional<QColor> topRank;
    // The rank's baseline; none: centred.
    std::optional<double> rankBaseline;

    double coverRadius = 8;
    // Drawn under the cover while it loads.
    std::optional<QColor> coverUnder;
    QColor coverFailed;
    // The play control sits on the cover (a plate fading in over it under
    // the pointer) rather than on the number cell.
    bool coverPlays = false;
    QColor plate;
    QColor plateIcon;
    double plateIconSize = 16;
    int plateMs = 0;
    // The plate shows pause over the playing current track.
    bool platePauses = true;

    theme::TextStyle title;
    theme::TextStyle names;
    theme::TextStyle muted;
    theme::TextStyle digits;
    std::optional<QColor> linkHover;
    // The current track's title in the accent.
    bool currentAccent = true;
    std::optional<QColor> unavailableTitle;
    // An unavailable track is drawn at this opacity, and offers no heart.
    double unavailableOpacity = 1;
    bool unavailableHidesHeart = false;
    double titleGap = 4;
    // Fixed places of the title's baseline and the artists' top; none: the two lines are centred.
    std::optional<double> titleBaseline;
    std::optional<double> namesTop;
    // The duration's baseline below the row's middle; none: the digits are centred.
    std::optional<double> durationBelowMiddle;
    std::optional<QColor> heartIdle;
    // A liked heart pops as its row first shows.
    bool popLikedOnShow = false;

    // Whether the play and like spans are controls of their own (a tap on
    // one that is not is the row's).
    bool playTaps = false;
    bool likeTaps = false;
};

}  // namespace track_row
