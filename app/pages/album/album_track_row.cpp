/*
 * Measures an album track once for a given width and paints it later from the stored result.
 * layout() fixes the boxes, the cut title, its glyph runs and the two tappable spans; paint()
 * reuses them and adds what changes from frame to frame, taken from the state and the cell's
 * running animations. A new width or track therefore needs a new layout, while hovering or liking
 * needs only a repaint.
 */
#include "pages/album/album_track_row.h"

#include <QFontMetricsF>
#include <QPainter>

#include "pages/album/theme_album_tokens.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace album {

namespace {

theme::TextStyle albumTrackTitleStyle() { return theme::ts(15, theme::Ts().w(600)); }
theme::TextStyle albumTrackDurationStyle() { return theme::ts(13, theme::Ts().w(500).tnum()); }

}  // namespace

const QString AlbumTrackRow::kPlayRoute = QStringLiteral("album-row:play");
const QString AlbumTrackRow::kLikeRoute = QStringLiteral("album-row:like");

// The current track is tested first, so hovering it leaves its fill at 0.08 instead of dropping it
// to 0.05.
double AlbumTrackRow::fillOf(const AlbumTrackState& state)
{
    if (state.current) return theme::album::currentFill.alphaF();
    return state.hovered ? theme::album::hoverFill.alphaF() : 0.0;
}

std::unique_ptr<AlbumTrackLayout> AlbumTrackRow::layout(const data::Track& track, double width)
{
    auto layout = std::make_unique<AlbumTrackLayout>();
    width = std::max(1.0, width);
    layout->indexBox = QRectF(kInset, 0, kIndexWidth, kHeight);

    // Boxes are placed from the right edge inwards: at a width of 500 the duration ends at 488 and
    // its column starts at 448, so the heart's right edge is at 440.
    const double durationRight = width - kInset;
    const double durationLeft = durationRight - kDurationWidth;
    layout->heartBox = QRectF(durationLeft - kTrailingGap - heart_small::kBox, (kHeight - heart_small::kBox) / 2,
                              heart_small::kBox, heart_small::kBox);

    const theme::TextStyle title = albumTrackTitleStyle();
    const QFontMetricsF titleMetrics(title.font);
    const double titleLeft = layout->indexBox.right() + kTitleGap;
    // A very narrow row would make this negative; it then becomes 0 and the title has no room.
    const double room = std::max(0.0, layout->heartBox.left() - kTrailingGap - titleLeft);
    layout->title = titleMetrics.elidedText(track.name, Qt::ElideRight, room);
    layout->titleRuns = theme::glyphRunsAt(
        title.font, layout->title, QPointF(titleLeft, (kHeight - titleMetrics.height()) / 2 + titleMetrics.ascent()));

    const theme::TextStyle digits = albumTrackDurationStyle();
    const QFontMetricsF digitMetrics(digits.font);
    layout->duration = track.dur();
    // Placed by its own measured width, so durations of different lengths end at the same right
    // edge.
    layout->durationAt = QPointF(durationRight - theme::tabularWidth(digits.font, layout->duration),
                                 (kHeight - digitMetrics.height()) / 2 + digitMetrics.ascent());

    // The size read before the append is the index of the span added next. paint() compares
    // heartSpan with the hovered link, so index and append must stay paired.
    layout->playSpan = int(layout->links.size());
    layout->links << LinkSpan{layout->indexBox, {kPlayRoute, QString()}, -1};
    layout->heartSpan = int(layout->links.size());
    layout->links << LinkSpan{layout->heartBox, {kLikeRoute, QString()}, -1};
    return layout;
}

void AlbumTrackRow::paint(QPainter& painter, const RowPaint& row, const AlbumTrackLayout& layout,
                          const AlbumTrackState& state, TrackRowCell& cell)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The alpha comes from the cell's animated value and not from fillOf(), which gives only the
    // resting value.
    const double fill = cell.fill.value();
    if (fill > 0) {
        theme::squircle(theme::album::rowRadius)
            .fill(theme::withAlpha(theme::colors::white, float(fill)))
            .paint(painter, QRectF(0, 0, row.size.width(), kHeight));
    }

    cell.index.paint(painter, layout.indexBox, Qt::AlignCenter, row.index + 1, theme::album::_faint);

    painter.setPen(state.current ? theme::accent : theme::album::rowTitle);
    theme::drawGlyphRuns(painter, layout.titleRuns);

    track_row::paintHeart(painter, layout.heartBox, cell.heart.value(), state.liked,
                          row.hoveredLink == layout.heartSpan, row.pressed, cell.pop.scale(), theme::album::_faint);

    painter.setPen(theme::album::_faint);
    theme::drawTabular(painter, layout.durationAt, albumTrackDurationStyle().font, layout.duration);
}

}  // namespace album
