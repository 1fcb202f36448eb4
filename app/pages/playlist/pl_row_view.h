#pragma once

// One track of the playlist table as a row of the painted list, 52 px high:
// the number cell (a play or pause button under the pointer on a track that
// can play, the playing bars on the current track), the cover, the title
// over the artist links, the album link, the "added" text, the small heart
// and the duration. The current row and a hovered one lie on the raised
// surface. The row's cells start 8 px in, so that they line up with the
// column header above the list.

#include <QGlyphRun>
#include <QList>
#include <QString>
#include <functional>

#include "pages/playlist/playlist_data.h"
#include "ui/cover.h"
#include "ui/heart_small.h"
#include "ui/link_line.h"
#include "ui/painted_list.h"
#include "ui/row_index.h"
#include "ui/track_row.h"

class AppState;

namespace playlist {

struct PlRowLayout : RowLayout {
    explicit PlRowLayout(QWidget* owner) : cover(owner) {}

    QRectF indexBox;
    QRectF coverBox;
    QList<QGlyphRun> titleRuns;
    QString title;
    LinkLine artists;
    QPointF artistsAt;
    LinkLine album;
    QPointF albumAt;
    QList<QGlyphRun> addedRuns;
    QRectF heartBox;
    QString duration;
    QPointF durationAt;
    int albumSpans = 0;
    // -1 on a row that cannot play.
    int playSpan = -1;
    int heartSpan = -1;
    mutable CoverArt cover;
};

// How a row is drawn now.
struct PlRowState {
    bool current = false;
    bool liked = false;
    bool playing = false;
    bool hovered = false;
    bool unavailable = false;
};

class PlRowView {
public:
    static constexpr double kHeight = 52;
    static constexpr double kGap = 4;
    // The list reaches this far past the column on each side.
    static constexpr double kInset = 8;
    // The columns, as the header names them.
    static constexpr double kIndexColumn = 32;
    static constexpr double kTitleColumn = 336;
    static constexpr double kAlbumColumn = 240;
    static constexpr double kCover = 40;
    static constexpr double kTextWidth = 272;
    static constexpr double kAlbumWidth = 228;
    static constexpr double kDurationWidth = 40;
    static constexpr double kTrailingGap = 8;
    // The artists end this far before the album column.
    static constexpr double kColumnGap = 12;

    static const QString kPlayRoute;
    static const QString kLikeRoute;

    static std::unique_ptr<PlRowLayout> layout(const AppState& app, const PlaylistRow& row, QSizeF size,
                                               QWidget* owner);
    // The fill's strength (0..1) a row rests at in the state.
    static double fillOf(const PlRowState& state);
    static void paint(QPainter& painter, const RowPaint& paint, const PlRowLayout& layout, const PlRowState& state,
                      TrackRowCell& cell);
};

}  // namespace playlist
