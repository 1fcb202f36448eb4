/*
 * Builds and draws one playlist row in two steps. layout() measures the texts for a given width,
 * places the boxes and gathers the clickable spans; paint() then draws from that result with the
 * row's present state and the cell's animated values, without measuring the columns again. Both
 * rely on the order of the spans in links: artists, album, play where the track can play, then the
 * heart. albumSpans, playSpan and heartSpan mark the borders, so a change in that order must be
 * made in both.
 */
#include "pages/playlist/pl_row_view.h"

#include <QFontMetricsF>
#include <QPainter>

#include "pages/playlist/playlist_rows.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/links.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace playlist {

namespace {

theme::TextStyle plRowTitleStyle(bool unavailableTrack)
{
    return theme::ts(15, theme::Ts()
                             .w(700)
                             .f(theme::F::semi)
                             .c(unavailableTrack ? theme::playlist::unavailableTitle : theme::playlist::rowTitle));
}
theme::TextStyle plRowNamesStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::playlist::names)); }
theme::TextStyle plRowMutedStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::playlist::muted)); }
// Digits of equal width let the right-aligned durations line up from row to row.
theme::TextStyle plRowDurationStyle() { return theme::ts(13, theme::Ts().w(500).c(theme::playlist::muted).tnum()); }

constexpr double kPlRowTitleGap = 4;

}  // namespace

// These mark the number cell and the heart, which sit in the same span list as the artist and
// album links, so their routes must differ from those of real links.
const QString PlRowView::kPlayRoute = QStringLiteral("playlist-row:play");
const QString PlRowView::kLikeRoute = QStringLiteral("playlist-row:like");

// A current row is already at full strength, so hovering it changes nothing.
double PlRowView::fillOf(const PlRowState& state) { return state.current || state.hovered ? 1.0 : 0.0; }

std::unique_ptr<PlRowLayout> PlRowView::layout(const AppState& app, const PlaylistRow& row, QSizeF size, QWidget* owner)
{
    auto layout = std::make_unique<PlRowLayout>(owner);
    const data::Track& track = row.track;
    const double width = std::max(1.0, size.width());
    const double height = kHeight;
    const double right = width - kInset;

    layout->indexBox = QRectF(kInset, 0, kIndexColumn, height);
    layout->coverBox = QRectF(kInset + kIndexColumn, (height - kCover) / 2, kCover, kCover);
    // The text starts at 8 + 32 + 336 - 272 = 104, the album at 376 and the added text at 616,
    // whatever the row's width.
    const double textLeft = kInset + kIndexColumn + kTitleColumn - kTextWidth;
    const double albumLeft = kInset + kIndexColumn + kTitleColumn;
    const double addedLeft = albumLeft + kAlbumColumn;

    const double durationLeft = right - kDurationWidth;
    // The heart is placed back from the row's right end, past the duration. Its left edge is then
    // the limit for the three text columns.
    layout->heartBox = QRectF(durationLeft - kTrailingGap - heart_small::kBox, (height - heart_small::kBox) / 2,
                              heart_small::kBox, heart_small::kBox);
    // A narrow row gives up the added text, then the album, then the title's room.
    const double textWidth =
        std::max(0.0, std::min(kTextWidth - kColumnGap, layout->heartBox.left() - kTrailingGap - textLeft));
    // With the heart's left edge at 500, the album gets 500 - 8 - 376 = 116 of its 228, and the
    // added text, starting at 616, gets 0. The lower bound of 0 keeps a column that has no room
    // from getting a negative width.
    const double albumWidth = std::max(0.0, std::min(kAlbumWidth, layout->heartBox.left() - kTrailingGap - albumLeft));
    const double addedWidth = std::max(0.0, layout->heartBox.left() - kTrailingGap - addedLeft);

    const theme::TextStyle title = plRowTitleStyle(unavailable(track));
    const QFontMetricsF titleMetrics(title.font);
    layout->artists = LinkLine(links::artistLine(app, track), plRowNamesStyle());
    layout->artists.layout(std::max(1.0, textWidth));
    const double columnHeight = titleMetrics.height() + kPlRowTitleGap + layout->artists.height();
    // Title, gap and artists are centred in the row as one block.
    const double columnTop = (height - columnHeight) / 2;
    layout->title = titleMetrics.elidedText(track.name, Qt::ElideRight, textWidth);
    layout->titleRuns =
        theme::glyphRunsAt(title.font, layout->title, QPointF(textLeft, columnTop + titleMetrics.ascent()));
    layout->artistsAt = QPointF(textLeft, columnTop + titleMetrics.height() + kPlRowTitleGap);
    // The line was laid out at a width of at least 1, so a column without room must be left out
    // here, or it would still take clicks.
    if (textWidth > 0) layout->links << layout->artists.spans(layout->artistsAt);

    layout->album = LinkLine(links::albumLinks(app, track), plRowNamesStyle());
    layout->album.layout(std::max(1.0, albumWidth));
    layout->albumAt = QPointF(albumLeft, (height - layout->album.height()) / 2);
    // Taken before the album's spans are added, this is the number of artist spans and so the
    // index of the first album span.
    layout->albumSpans = int(layout->links.size());
    if (albumWidth > 0) layout->links << layout->album.spans(layout->albumAt);

    const theme::TextStyle muted = plRowMutedStyle();
    const QFontMetricsF mutedMetrics(muted.font);
    const QString added = mutedMetrics.elidedText(row.added, Qt::ElideRight, addedWidth);
    layout->addedRuns = theme::glyphRunsAt(
        muted.font, added, QPointF(addedLeft, (height - mutedMetrics.height()) / 2 + mutedMetrics.ascent()));

    const theme::TextStyle digits = plRowDurationStyle();
    const QFontMetricsF digitMetrics(digits.font);
    layout->duration = track.dur();
    // The text is drawn from its left end, so its width is taken off the right edge first.
    layout->durationAt = QPointF(right - theme::tabularWidth(digits.font, layout->duration),
                                 (height - digitMetrics.height()) / 2 + digitMetrics.ascent());

    // A track that cannot play gets no play span, and playSpan stays -1. The index -1 in the span
    // marks it as no part of a text line.
    if (!unavailable(track)) {
        layout->playSpan = int(layout->links.size());
        layout->links << LinkSpan{layout->indexBox, {kPlayRoute, QString()}, -1};
    }
    layout->heartSpan = int(layout->links.size());
    layout->links << LinkSpan{layout->heartBox, {kLikeRoute, QString()}, -1};
    layout->cover.setUrl(track.imageUrl);
    return layout;
}

void PlRowView::paint(QPainter& painter, const RowPaint& paint, const PlRowLayout& layout, const PlRowState& state,
                      TrackRowCell& cell)
{
    namespace look = theme::playlist;
    painter.setRenderHint(QPainter::Antialiasing);
    // The strength scales the colour's own alpha and is capped at 1, so an animation that
    // overshoots cannot make the fill denser than intended.
    const double fill = cell.fill.value();
    if (fill > 0) {
        QColor colour = look::rowFill;
        colour.setAlphaF(float(colour.alphaF() * std::min(1.0, fill)));
        theme::squircle(look::rowRadius).fill(colour).paint(painter, QRectF(0, 0, paint.size.width(), kHeight));
    }

    cell.index.paint(painter, layout.indexBox, Qt::AlignLeft | Qt::AlignVCenter, paint.index + 1, look::muted);

    // The plate goes under the cover, so the box is filled even where no picture is drawn.
    theme::squircle(look::rowCoverRadius).fill(look::rowCoverFailed).paint(painter, layout.coverBox);
    layout.cover.paint(painter, layout.coverBox, look::rowCoverRadius);

    // Unavailable wins over current, so such a track keeps its dimmed title even while it is the
    // current one. The glyph runs take their colour from this pen.
    painter.setPen(state.unavailable ? look::unavailableTitle : state.current ? theme::accent : look::rowTitle);
    theme::drawGlyphRuns(painter, layout.titleRuns);

    const int hot = paint.hoveredLink;
    const LinkSpan* span = hot >= 0 && hot < layout.links.size() ? &layout.links[hot] : nullptr;
    // The first span after the album links. With two artists and one album the indices are 0 and
    // 1, then 2, then play 3 and heart 4; on a row that cannot play the heart is 3. Without this
    // limit, hovering the number cell would count as hovering an album link.
    const int trailing = layout.playSpan >= 0 ? layout.playSpan : layout.heartSpan;
    layout.artists.paint(painter, layout.artistsAt, span && hot < layout.albumSpans ? span->index : -1);
    layout.album.paint(painter, layout.albumAt, span && hot >= layout.albumSpans && hot < trailing ? span->index : -1);

    if (!layout.addedRuns.isEmpty()) {
        painter.setPen(look::muted);
        theme::drawGlyphRuns(painter, layout.addedRuns);
    }

    track_row::paintHeart(painter, layout.heartBox, cell.heart.value(), state.liked, hot == layout.heartSpan,
                          paint.pressed, cell.pop.scale());

    painter.setPen(look::muted);
    theme::drawTabular(painter, layout.durationAt, plRowDurationStyle().font, layout.duration);
}

}  // namespace playlist
