#pragma once

// One song of the songs tab as a row of the painted list, 52 px high: its
// number (a play or pause button under the pointer, the playing bars on the
// current song), the cover, the title over the artists, the album, the
// "added" text, the small heart and the duration, on a raised fill while
// hovered or current. TrackRowCell holds a row's motion while it has any.

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "pages/library/songs_grouping.h"
#include "ui/cover.h"
#include "ui/heart_small.h"
#include "ui/link_line.h"
#include "ui/painted_list.h"
#include "ui/row_index.h"
#include "ui/track_row.h"

class AppState;

namespace library {

// What a song row draws, laid out once per width.
struct SongRowLayout : RowLayout {
    explicit SongRowLayout(QWidget* owner) : cover(owner) {}

    QRectF indexBox;
    QRectF coverBox;
    // Texts are drawn from their baselines' left ends.
    QString title;
    QPointF titleAt;
    // The title's and the added text's glyphs, shaped once.
    QList<QGlyphRun> titleRuns;
    QList<QGlyphRun> addedRuns;
    LinkLine artists;
    QPointF artistsAt;
    LinkLine album;
    QPointF albumAt;
    // The artists' and the album's glyphs as drawn with none of their links
    // hovered, shaped once; a row whose link is hovered draws its line anew.
    QList<QGlyphRun> artistsRuns;
    QList<QGlyphRun> albumRuns;
    QString added;
    QPointF addedAt;
    QRectF heartBox;
    QString duration;
    QPointF durationAt;
    // Where the spans of each part start in `links`.
    int albumSpans = 0;
    int playSpan = -1;
    int heartSpan = -1;
    mutable CoverArt cover;
};

// How a song row is drawn now.
struct SongRowState {
    bool current = false;
    bool liked = false;
    bool playing = false;
};

// Lines of names and added texts that several rows show alike (the songs of
// one album, of one artist or added on one day), laid out and shaped once
// for a width, place and style. Its owner empties it when the rows change.
class SongTextCache {
public:
    struct Line {
        QList<LinkSegment> segments;
        LinkLine line;
        QList<QGlyphRun> runs;
        QList<LinkSpan> spans;
    };
    struct Text {
        QString shown;
        QList<QGlyphRun> runs;
    };

    void clear();
    int size() const { return int(lines_.size() + texts_.size()); }
    // Past this many entries (a long scroll through many albums) it starts afresh.
    static constexpr int kLimit = 4000;

private:
    friend class SongRowView;
    QHash<QString, Line> lines_;
    QHash<QString, Text> texts_;
};

class SongRowView {
public:
    static constexpr double kHeight = 52;
    static constexpr double kIndexWidth = 48;
    static constexpr double kCover = 40;
    static constexpr double kTextColumn = 456;
    static constexpr double kAlbumColumn = 300;
    static constexpr double kDurationWidth = 36;
    // A text cut at the end of its column keeps this much room before the next one.
    static constexpr double kColumnGap = 12;

    // The spans of the number cell and the heart carry these routes.
    static const QString kPlayRoute;
    static const QString kLikeRoute;

    // Lays the row out in the size; the owner repaints when the cover arrives.
    // Lines shared with other rows come from the cache when one is given.
    static std::unique_ptr<SongRowLayout> layout(const AppState& app, const SongRow& row, const data::Track& track,
                                                 QSizeF size, QWidget* owner, SongTextCache* cache = nullptr);
    // Paints the row; without a cell it is at rest.
    static void paint(QPainter& painter, const RowPaint& paint, const SongRowLayout& layout, const SongRow& row,
                      const SongRowState& state, const TrackRowCell* cell);
};

}  // namespace library
