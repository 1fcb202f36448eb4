#pragma once

// One track as a row of a painted list, laid out and drawn from a list's
// Look: the number cell, the rank or the cover with its play plate, the title (over
// the artist links), the album link, the added text, the year, the small
// heart and the duration, on the list's fill while hovered or current.

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include "state/data.h"
#include "ui/cover.h"
#include "ui/link_line.h"
#include "ui/painted_list.h"
#include "ui/track_row.h"
#include "ui/track_row_look.h"

class AppState;

// What a row shows of its track; the texts default to the track's own.
struct TrackRowItem {
    const data::Track* track = nullptr;
    QString title;
    QString added;
    QString duration;
    QString cover;
    // The number its number cell shows.
    int number = 0;
    // How often it was played, as shown.
    QString plays{};

    static TrackRowItem of(const data::Track& track, int number, QString added = {});
};

// How a track row is drawn now.
struct TrackRowState {
    bool current = false;
    bool liked = false;
    bool playing = false;
    bool hovered = false;
    bool unavailable = false;
};

// What a track row draws, laid out once per width.
struct TrackRowLayout : RowLayout {
    explicit TrackRowLayout(QWidget* owner) : cover(owner) {}

    bool unavailable = false;
    QRectF indexBox;
    QRectF coverBox;
    QList<QGlyphRun> rankRuns;
    bool topRank = false;
    // A centred rank's digits and where they start.
    QString rankDigits;
    QPointF rankAt;
    // Texts are drawn from their baselines' left ends, from glyphs shaped once.
    QString title;
    QPointF titleAt;
    QList<QGlyphRun> titleRuns;
    LinkLine artists;
    QPointF artistsAt;
    LinkLine album;
    QPointF albumAt;
    // The artists' and the album's glyphs as drawn with none of their links
    // hovered; a row whose link is hovered draws its line anew.
    QList<QGlyphRun> artistsRuns;
    QList<QGlyphRun> albumRuns;
    bool hasArtists = false;
    bool hasAlbum = false;
    QString added;
    QPointF addedAt;
    QList<QGlyphRun> addedRuns;
    QString year;
    QPointF yearAt;
    // Empty in a row without a heart.
    QRectF heartBox;
    // The play column's button; empty without one.
    QRectF playBox;
    QString duration;
    QPointF durationAt;
    QList<QGlyphRun> playsRuns;
    // The spans in `links`, in reading order: the play control, the
    // artists [artistSpans, albumSpans), the album [albumSpans, albumEnd), the heart.
    int artistSpans = 0;
    int albumSpans = 0;
    int albumEnd = 0;
    int playSpan = -1;
    int heartSpan = -1;
    mutable CoverArt cover;
};

// Lines of names and added texts that several rows show alike (the songs of
// one album, of one artist or added on one day), laid out and shaped once
// for a width, place and style. Its owner empties it when the rows change.
class TrackTextCache {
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
    friend class TrackRowView;
    QHash<QString, Line> lines_;
    QHash<QString, Text> texts_;
};

class TrackRowView {
public:
    // Lays the row out in the width; the owner repaints when the cover
    // arrives. Lines shared with other rows come from the cache when one is
    // given. A heart that gives its room while hidden is laid out as shown or not.
    static std::unique_ptr<TrackRowLayout> layout(const AppState& app, const track_row::Look& look,
                                                  const TrackRowItem& item, double width, QWidget* owner,
                                                  TrackTextCache* cache = nullptr, bool heartShown = true);
    // Whether the row's heart shows in the state (liked, or hovered where the look allows).
    static bool heartShown(const track_row::Look& look, const TrackRowState& state);
    // Paints the row from the painter's origin; without a cell it is at rest.
    static void paint(QPainter& painter, const track_row::Look& look, const RowPaint& paint,
                      const TrackRowLayout& layout, const TrackRowItem& item, const TrackRowState& state,
                      const TrackRowCell* cell);
    // The fill's strength a row rests at in the state.
    static double fillOf(const track_row::Look& look, const TrackRowState& state);
};
