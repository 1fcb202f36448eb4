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
    // How often the track was played, ending at the column's right.
    plays,
    // A play or pause button shown while the row is hovered.
    play,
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
    // As wide as its text, plus the lead (a duration beside flexible names);
    // with a least width, at least that wide with a text and of no width without one.
    bool fit = false;
    double least = 0;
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
    // An unavailable row lights up under the pointer too.
    bool unavailableHovers = true;

    Qt::Alignment indexAlign = Qt::AlignCenter;
    std::optional<QColor> indexColor;

    theme::TextStyle rank;
    // The first place's colour (the rank style's colour otherwise).
    std::optional<QColor> topRank;
    // The rank's baseline; none: centred.
    std::optional<double> rankBaseline;
    // The rank in tabular digits centred in its column (a top-tracks number).
    bool rankCentred = false;
    // The current track's rank in the accent.
    bool rankCurrentAccent = false;

    double coverRadius = 8;
    // Drawn under the cover while it loads.
    std::optional<QColor> coverUnder;
    QColor coverFailed;
    // Drawn in place of the cover of a track without a picture, with the
    // glyph (none: the tile alone) at its size in its ink.
    std::optional<QColor> coverEmpty;
    QString coverEmptyGlyph;
    double coverEmptyGlyphSize = 0;
    QColor coverEmptyInk;
    // The play control sits on the cover (a plate fading in over it under
    // the pointer) rather than on the number cell.
    bool coverPlays = false;
    QColor plate;
    QColor plateIcon;
    double plateIconSize = 16;
    int plateMs = 0;
    // The plate shows pause over the playing current track.
    bool platePauses = true;
    // The current track's cover carries the plate with the playing bars
    // while the row is not hovered.
    bool plateOnCurrent = false;
    // The icon of the play column's button.
    double playIconSize = 18;
    QColor playInk;

    theme::TextStyle title;
    theme::TextStyle names;
    theme::TextStyle muted;
    theme::TextStyle digits;
    theme::TextStyle plays;
    std::optional<QColor> linkHover;
    // The current track's title in the accent.
    bool currentAccent = true;
    std::optional<QColor> unavailableTitle;
    // An unavailable track is drawn at this opacity, and offers no heart.
    double unavailableOpacity = 1;
    bool unavailableHidesHeart = false;
    double titleGap = 4;
    // The artists are links to their pages (plain names otherwise).
    bool namesLinked = true;
    // The line under the title links the album rather than the artists.
    bool namesAlbum = false;
    // Fixed places of the title's baseline and the artists' top; none: the two lines are centred.
    std::optional<double> titleBaseline;
    std::optional<double> namesTop;
    // The duration's baseline below the row's middle; none: the digits are centred.
    std::optional<double> durationBelowMiddle;
    std::optional<QColor> heartIdle;
    // How long the heart takes to show or hide (0: at once; none: the small heart's fade).
    std::optional<int> heartFadeMs;
    // While the heart is hidden (the row neither hovered nor liked) its
    // column gives its room to the columns before it.
    bool heartRoomWhileHidden = false;
    // A liked heart pops as its row first shows.
    bool popLikedOnShow = false;

    // Whether the play and like spans are controls of their own (a tap on
    // one that is not is the row's).
    bool playTaps = false;
    bool likeTaps = false;
};

// A look of rows `height` high whose content keeps `inset` from both sides.
inline Look insetLook(double height, double inset)
{
    Look look;
    look.height = height;
    look.inset = inset;
    look.trailInset = inset;
    return look;
}

// The height of one line of the style as a text view lays it out, and
// where the view puts its baseline below the line's top (the leading split
// evenly above and below the glyphs).
double lineHeightOf(const theme::TextStyle& style);
double baselineBelowTop(const theme::TextStyle& style);

// Where the names line starts.
enum class NamesLine {
    // Straight below the title and the gap, as a text view paints it.
    painted,
    // In a view of its own on the whole pixel, its height rounded up.
    ownView,
};

// Places the title over the names as text views stack them, the pair
// centred in the row's height with the look's title gap between; gives the
// pair's top.
double stackAsTextViews(Look& look, NamesLine names);

}  // namespace track_row
