#pragma once

// One track of the album page as a row of the painted list, 46 px high: the
// number cell (a play or pause button under the pointer, the playing bars on
// the current track), the title (accent on the current track), the small
// heart while the row is hovered or the track liked, and the duration. The
// current row lies on a white fill of 8 %, a hovered one on 5 %.

#include <QGlyphRun>
#include <QList>
#include <QString>
#include <functional>

#include "state/data.h"
#include "ui/heart_small.h"
#include "ui/painted_list.h"
#include "ui/row_index.h"
#include "ui/track_row.h"

namespace album {

struct AlbumTrackLayout : RowLayout {
    QRectF indexBox;
    QList<QGlyphRun> titleRuns;
    QString title;
    QRectF heartBox;
    QString duration;
    QPointF durationAt;
    int playSpan = -1;
    int heartSpan = -1;
};

// How a row is drawn now.
struct AlbumTrackState {
    bool current = false;
    bool liked = false;
    bool playing = false;
    bool hovered = false;
};

class AlbumTrackRow {
public:
    static constexpr double kHeight = 46;
    static constexpr double kIndexWidth = 26;
    static constexpr double kInset = 12;
    static constexpr double kTitleGap = 16;
    static constexpr double kDurationWidth = 40;
    static constexpr double kTrailingGap = 8;

    // The spans of the number cell and the heart carry these routes.
    static const QString kPlayRoute;
    static const QString kLikeRoute;

    static std::unique_ptr<AlbumTrackLayout> layout(const data::Track& track, double width);
    // The fill alpha a row rests at in the state.
    static double fillOf(const AlbumTrackState& state);
    // Paints row `index` (numbered index + 1) from the painter's origin.
    static void paint(QPainter& painter, const RowPaint& row, const AlbumTrackLayout& layout,
                      const AlbumTrackState& state, TrackRowCell& cell);
};

}  // namespace album
