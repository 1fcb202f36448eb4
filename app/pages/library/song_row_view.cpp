#include "pages/library/song_row_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>
#include <cstring>

#include "pages/library/theme_library_tokens.h"
#include "ui/links.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace library {

namespace {

using theme::Ts;

theme::TextStyle titleStyle() { return theme::ts(15, Ts().w(700).f(theme::F::semi)); }
theme::TextStyle namesStyle() { return theme::ts(13, Ts().w(500).c(theme::songs::names)); }
theme::TextStyle mutedStyle() { return theme::ts(13, Ts().w(500).c(theme::songs::muted)); }
theme::TextStyle durationStyle() { return theme::ts(13, Ts().w(500).c(theme::songs::muted).tnum()); }

constexpr double kCoverGap = 12;

constexpr double kTitleGap = 4;
constexpr double kTrailingGap = 8;

// Songs of one album share a cover: its clipped picture is made once per
// image, size and pixel ratio and then only copied.
void paintCover(QPainter& painter, CoverArt& cover, const QRectF& box)
{
    // The pixels the box covers where it lands: a row drawn into a picture
    // of its own asks for the same image as the row drawn straight.
    const double scale = std::abs(painter.deviceTransform().m11());
    const double ratio = scale > 0 ? scale : 1.0;
    if (box.width() >= 1 && box.height() >= 1) cover.requestPixels(covers::decodeWidth(box.width(), ratio));
    if (cover.slot().state() == ImageSlot::State::failed) {
        theme::squircle(theme::songs::coverRadius).fill(theme::songs::coverFailed).paint(painter, box);
        return;
    }
    const QPixmap& picture = cover.slot().pixmap();
    if (picture.isNull()) return;
    const QString key = QStringLiteral("song-cover:%1:%2:%3").arg(picture.cacheKey()).arg(box.width()).arg(ratio);
    QPixmap clipped;
    if (!QPixmapCache::find(key, &clipped)) {
        clipped = QPixmap((box.size() * ratio).toSize());
        clipped.setDevicePixelRatio(ratio);
        clipped.fill(theme::colors::clear);
        QPainter into(&clipped);
        covers::paintClipped(into, picture, QRectF(QPointF(), box.size()), theme::songs::coverRadius);
        into.end();
        QPixmapCache::insert(key, clipped);
    }
    painter.drawPixmap(box.topLeft(), clipped);
}

// The glyphs of a laid-out link line with its top-left corner at the point,
// each segment and the ellipsis placed where LinkLine::paint draws them
// when no segment is lit, in the line's font without underline.
QList<QGlyphRun> songLineRuns(const LinkLine& line, QPointF topLeft)
{
    const theme::TextStyle& style = line.style();
    const QFontMetricsF metrics(style.font);
    const double baseline = topLeft.y() + (line.height() - metrics.height()) / 2 + metrics.ascent();
    QString full;
    for (const LinkSegment& segment : line.segments()) full += segment.text;
    // The shown text is the kept part of the line and then the ellipsis.
    const QString shown = line.shownText();
    qsizetype kept = 0;
    while (kept < shown.size() && kept < full.size() && shown[kept] == full[kept]) ++kept;
    const auto advance = [&](qsizetype length) {
        return length <= 0 ? 0.0 : metrics.horizontalAdvance(full.left(length));
    };
    QFont font = style.font;
    font.setUnderline(false);
    QList<QGlyphRun> runs;
    qsizetype start = 0;
    for (const LinkSegment& segment : line.segments()) {
        const qsizetype end = std::min(start + segment.text.size(), kept);
        if (end > start)
            runs << theme::glyphRunsAt(font, full.mid(start, end - start),
                                       QPointF(topLeft.x() + advance(start), baseline));
        start += segment.text.size();
    }
    if (shown.size() > kept)
        runs << theme::glyphRunsAt(style.font, shown.mid(kept), QPointF(topLeft.x() + advance(kept), baseline));
    return runs;
}

// Where the glyphs' advances end on the right, whatever their direction.
double songRunsRight(const QList<QGlyphRun>& runs)
{
    double right = 0;
    for (const QGlyphRun& run : runs) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype i = 0; i < positions.size() && i < advances.size(); ++i)
            right = std::max(right, positions[i].x() + advances[i].x());
    }
    return right;
}

// A text that elidedText gives back as it is when it fits (no line breaks,
// no variants of different lengths).
bool songTextIsPlain(const QString& text)
{
    return !text.contains(u'\n') && !text.contains(QChar::LineSeparator) && !text.contains(QChar(0x9c));
}

// Draws the line: from its glyphs shaped once unless a segment is lit.
void paintSongLine(QPainter& painter, const LinkLine& line, const QList<QGlyphRun>& runs, QPointF topLeft, int hovered)
{
    if (hovered >= 0 && hovered < line.segments().size() && line.segments()[hovered].isLink()) {
        line.paint(painter, topLeft, hovered);
        return;
    }
    painter.setPen(line.style().color);
    theme::drawGlyphRuns(painter, runs);
}

}  // namespace

void SongTextCache::clear()
{
    lines_.clear();
    texts_.clear();
}

namespace {

// What a shared line or text is keyed by besides its own text: the width,
// the place and the style it was laid out in.
// A number's exact bits as four characters of a key.
void appendSongKeyNumber(QString& key, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) key += QChar(char16_t((bits >> (16 * i)) & 0xFFFF));
}

QString songTextKey(double width, QPointF at, const theme::TextStyle& style)
{
    // The font's key is the costly part: the last one is kept.
    thread_local QFont lastFont;
    thread_local QString lastFontKey;
    if (lastFontKey.isEmpty() || !(style.font == lastFont)) {
        lastFont = style.font;
        lastFontKey = style.font.key();
    }
    QString key;
    key.reserve(lastFontKey.size() + 40);
    appendSongKeyNumber(key, width);
    appendSongKeyNumber(key, at.x());
    appendSongKeyNumber(key, at.y());
    appendSongKeyNumber(key, style.height.value_or(-1));
    appendSongKeyNumber(key, style.size);
    key += QString::number(style.color.rgba()) + u'|' + lastFontKey + u'|';
    return key;
}

// The line of the segments laid out in the width with its top-left corner at
// the point, its glyphs and its link spans there.
SongTextCache::Line makeSongLine(QList<LinkSegment> segments, const theme::TextStyle& style, double width, QPointF at)
{
    SongTextCache::Line made;
    made.segments = segments;
    made.line = LinkLine(std::move(segments), style);
    made.line.layout(width);
    made.runs = songLineRuns(made.line, at);
    made.spans = made.line.spans(at);
    return made;
}

}  // namespace

const QString SongRowView::kPlayRoute = QStringLiteral("row:play");
const QString SongRowView::kLikeRoute = QStringLiteral("row:like");

std::unique_ptr<SongRowLayout> SongRowView::layout(const AppState& app, const SongRow& row, const data::Track& track,
                                                   QSizeF size, QWidget* owner, SongTextCache* cache)
{
    auto layout = std::make_unique<SongRowLayout>(owner);
    const double width = std::max(1.0, size.width());
    const double height = size.height();
    // The columns keep their widths while the row has room; a narrow row
    // gives up the album's column first, then the title's.
    const double fixed = kIndexWidth + kCover + kCoverGap + kTextColumn + kAlbumColumn + heart_small::kBox +
                         kTrailingGap + kDurationWidth + kTrailingGap;
    const double deficit = std::max(0.0, fixed - width);
    const double albumColumn = std::max(0.0, kAlbumColumn - deficit);
    const double textColumn = std::max(0.0, kTextColumn - std::max(0.0, deficit - kAlbumColumn));
    const double albumWidth = std::max(0.0, albumColumn - kColumnGap);
    const double textWidth = std::max(0.0, textColumn - kColumnGap);

    layout->indexBox = QRectF(0, 0, kIndexWidth, height);
    layout->coverBox = QRectF(kIndexWidth, (height - kCover) / 2, kCover, kCover);
    const double textLeft = kIndexWidth + kCover + kCoverGap;

    // A line shared with rows laid out before is taken as they had it.
    const auto line = [cache](QList<LinkSegment> segments, const theme::TextStyle& style, double lineWidth,
                              QPointF at) {
        if (!cache) return makeSongLine(std::move(segments), style, lineWidth, at);
        QString key = songTextKey(lineWidth, at, style);
        for (const LinkSegment& segment : segments)
            key += (segment.route ? u'>' + *segment.route : QString(u'-')) + u'\x1f' + segment.text + u'\x1e';
        const auto found = cache->lines_.constFind(key);
        if (found != cache->lines_.cend() && found->segments == segments) return *found;
        if (cache->size() >= SongTextCache::kLimit) cache->clear();
        SongTextCache::Line made = makeSongLine(std::move(segments), style, lineWidth, at);
        cache->lines_.insert(key, made);
        return made;
    };

    const theme::TextStyle title = titleStyle();
    const theme::TextStyle names = namesStyle();
    const QFontMetricsF titleMetrics(title.font);
    const double namesHeight = LinkLine({}, names).height();
    const double columnHeight = titleMetrics.height() + kTitleGap + namesHeight;
    const double columnTop = (height - columnHeight) / 2;
    layout->titleAt = QPointF(textLeft, columnTop + titleMetrics.ascent());
    // Most titles fit: shaped once, their glyphs are kept as they are. One
    // that comes near the column's end is cut as any elided text is.
    layout->titleRuns = theme::glyphRunsAt(title.font, row.title, layout->titleAt);
    if (songTextIsPlain(row.title) && songRunsRight(layout->titleRuns) <= layout->titleAt.x() + textWidth - 1) {
        layout->title = row.title;
    } else {
        layout->title = titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth);
        layout->titleRuns = theme::glyphRunsAt(title.font, layout->title, layout->titleAt);
    }
    layout->artistsAt = QPointF(textLeft, columnTop + titleMetrics.height() + kTitleGap);
    SongTextCache::Line artists =
        line(links::artistLine(app, track), names, std::max(1.0, textWidth), layout->artistsAt);
    layout->artists = std::move(artists.line);
    layout->artistsRuns = std::move(artists.runs);
    layout->links << artists.spans;

    const double albumLeft = textLeft + textColumn;
    layout->albumAt = QPointF(albumLeft, (height - namesHeight) / 2);
    SongTextCache::Line album = line(links::albumLinks(app, track), names, std::max(1.0, albumWidth), layout->albumAt);
    layout->album = std::move(album.line);
    layout->albumRuns = std::move(album.runs);
    layout->albumSpans = int(layout->links.size());
    if (albumWidth > 0) layout->links << album.spans;

    const double durationLeft = width - kTrailingGap - kDurationWidth;
    layout->heartBox = QRectF(durationLeft - kTrailingGap - heart_small::kBox, (height - heart_small::kBox) / 2,
                              heart_small::kBox, heart_small::kBox);
    const double addedLeft = albumLeft + albumColumn;
    const theme::TextStyle muted = mutedStyle();
    const QFontMetricsF mutedMetrics(muted.font);
    const double addedWidth = std::max(0.0, layout->heartBox.left() - addedLeft);
    layout->addedAt = QPointF(addedLeft, (height - mutedMetrics.height()) / 2 + mutedMetrics.ascent());
    const auto added = [&] {
        SongTextCache::Text made;
        made.shown = mutedMetrics.elidedText(row.added, Qt::ElideRight, addedWidth);
        made.runs = theme::glyphRunsAt(muted.font, made.shown, layout->addedAt);
        return made;
    };
    SongTextCache::Text addedText;
    if (cache) {
        const QString key = songTextKey(addedWidth, layout->addedAt, muted) + row.added;
        const auto found = cache->texts_.constFind(key);
        if (found != cache->texts_.cend()) {
            addedText = *found;
        } else {
            if (cache->size() >= SongTextCache::kLimit) cache->clear();
            addedText = *cache->texts_.insert(key, added());
        }
    } else {
        addedText = added();
    }
    layout->added = addedText.shown;
    layout->addedRuns = addedText.runs;

    const theme::TextStyle digits = durationStyle();
    layout->duration = row.duration;
    const double durationWidth = theme::tabularWidth(digits.font, row.duration);
    const QFontMetricsF digitMetrics(digits.font);
    layout->durationAt =
        QPointF(width - kTrailingGap - durationWidth, (height - digitMetrics.height()) / 2 + digitMetrics.ascent());

    layout->playSpan = int(layout->links.size());
    layout->links << LinkSpan{layout->indexBox, {kPlayRoute, QString()}, -1};
    layout->heartSpan = int(layout->links.size());
    layout->links << LinkSpan{layout->heartBox, {kLikeRoute, QString()}, -1};
    layout->cover.setUrl(row.cover);
    return layout;
}

void SongRowView::paint(QPainter& painter, const RowPaint& paint, const SongRowLayout& layout, const SongRow& row,
                        const SongRowState& state, const TrackRowCell* cell)
{
    const double fill = cell ? cell->fill.value() : 0;
    if (fill > 0) {
        QColor colour = theme::songs::rowFill;
        colour.setAlphaF(float(colour.alphaF() * std::min(1.0, fill)));
        theme::squircle(theme::songs::rowRadius).fill(colour).paint(painter, QRectF(QPointF(), paint.size));
    }

    if (cell)
        cell->index.paint(painter, layout.indexBox, Qt::AlignCenter, row.index);
    else
        row_index::paintContent(painter, row_index::Content::number, layout.indexBox, Qt::AlignCenter, row.index,
                                theme::songs::muted, 0, 0);

    paintCover(painter, layout.cover, layout.coverBox);

    painter.setPen(state.current ? theme::accent : theme::songs::title);
    theme::drawGlyphRuns(painter, layout.titleRuns);

    // The hovered span says which line it lies on.
    const int hot = paint.hoveredLink;
    const LinkSpan* span = hot >= 0 && hot < layout.links.size() ? &layout.links[hot] : nullptr;
    paintSongLine(painter, layout.artists, layout.artistsRuns, layout.artistsAt,
                  span && hot < layout.albumSpans ? span->index : -1);
    paintSongLine(painter, layout.album, layout.albumRuns, layout.albumAt,
                  span && hot >= layout.albumSpans && hot < layout.playSpan ? span->index : -1);

    if (!layout.addedRuns.isEmpty()) {
        painter.setPen(theme::songs::muted);
        theme::drawGlyphRuns(painter, layout.addedRuns);
    }

    track_row::paintHeart(painter, layout.heartBox, cell ? cell->heart.value() : (state.liked ? 1 : 0), state.liked,
                          hot == layout.heartSpan, paint.pressed, cell ? cell->pop.scale() : 1.0);

    const theme::TextStyle digits = durationStyle();
    painter.setPen(theme::songs::muted);
    theme::drawTabular(painter, layout.durationAt, digits.font, layout.duration);
}

}  // namespace library
