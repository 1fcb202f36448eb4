/*
 * Lays a track row out into boxes, glyph runs and spans, then paints it from them at the state and
 * motion of the moment. Layout first gives the columns their places, then fills each with its
 * content, and last gathers the spans in a fixed order that paint relies on to find the lit line.
 * Text is shaped in layout, so a repaint mostly draws stored glyphs. Rows can share shaped lines
 * through a TrackTextCache, whose keys include the position because the glyphs are stored where
 * they land. Paint needs the look and the item the layout was made with.
 */
#include "ui/track_row_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>
#include <cmath>
#include <cstring>

#include "ui/icons.h"
#include "ui/laid_text_cache.h"
#include "ui/links.h"
#include "ui/squircle.h"
#include "ui/text.h"
#include "ui/text_fit.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

using track_row::Column;
using track_row::ColumnSpec;
using track_row::Look;

// Keeps a pointer to the track, so the track has to outlive the item; the texts are the item's
// own.
TrackRowItem TrackRowItem::of(const data::Track& track, int number, QString added)
{
    return TrackRowItem{&track, track.name, std::move(added), track.dur(), track.imageUrl, number};
}

// Layout calls this when the cache reaches its limit, dropping lines and texts together. Layouts
// made before hold copies of what they took, so they still paint.
void TrackTextCache::clear()
{
    lines_.clear();
    texts_.clear();
}

namespace {

// A row's cover: covers of one album repeat down a list, so the clipped
// picture is made once per image, size and pixel ratio and then only copied.
void paintTrackCover(QPainter& painter, const Look& look, CoverArt& cover, const QRectF& box)
{
    // The pixels the box covers where it lands: a row drawn into a picture
    // of its own asks for the same image as the row drawn straight.
    const double scale = std::abs(painter.deviceTransform().m11());
    // A painter turned by 90 degrees has an m11 of 0; 1 stands in, as a ratio of 0 would make an
    // empty picture below.
    const double ratio = scale > 0 ? scale : 1.0;
    if (cover.url().isEmpty() && look.coverEmpty) {
        theme::squircle(look.coverRadius).fill(*look.coverEmpty).paint(painter, box);
        if (!look.coverEmptyGlyph.isEmpty())
            Ico(look.coverEmptyGlyph, look.coverEmptyGlyphSize, look.coverEmptyInk).paintCentered(painter, box);
        return;
    }
    if (look.coverUnder) theme::squircle(look.coverRadius).fill(*look.coverUnder).paint(painter, box);
    // Asked for while painting, since only the painter knows the scale the box lands at. A box
    // less than one unit wide or high asks for nothing.
    if (box.width() >= 1 && box.height() >= 1) cover.requestPixels(covers::decodeWidth(box.width(), ratio));
    if (cover.slot().state() == ImageSlot::State::failed) {
        theme::squircle(look.coverRadius).fill(look.coverFailed).paint(painter, box);
        return;
    }
    const QPixmap& picture = cover.slot().pixmap();
    // Without a picture yet, the row shows just the fill drawn under the cover, if the look has
    // one.
    if (picture.isNull()) return;
    // A box off the row's whole pixels is drawn straight (a copy would land rounded).
    if (box.left() != std::round(box.left()) || box.top() != std::round(box.top())) {
        covers::paintClipped(painter, picture, box, look.coverRadius);
        return;
    }
    // The picture's cache key changes with its contents, so a newly loaded picture is clipped
    // afresh instead of finding the old copy. The height is not part of the key because layout
    // makes cover boxes square.
    const QString key = QStringLiteral("track-cover:%1:%2:%3:%4")
                            .arg(picture.cacheKey())
                            .arg(box.width())
                            .arg(ratio)
                            .arg(look.coverRadius);
    QPixmap clipped;
    if (!QPixmapCache::find(key, &clipped)) {
        clipped = QPixmap((box.size() * ratio).toSize());
        // With the ratio set first, the painter below works in the row's units: a box of 40 at
        // ratio 2 is a picture of 80 pixels painted from 0 to 40. A new pixmap starts with
        // undefined contents, so it is cleared to keep the corners outside the clip transparent.
        clipped.setDevicePixelRatio(ratio);
        clipped.fill(theme::colors::clear);
        QPainter into(&clipped);
        covers::paintClipped(into, picture, QRectF(QPointF(), box.size()), look.coverRadius);
        // Painting has to end before the pixmap is shared with the cache.
        into.end();
        QPixmapCache::insert(key, clipped);
    }
    painter.drawPixmap(box.topLeft(), clipped);
}

// The glyphs of a laid-out link line with its top-left corner at the point,
// each segment and the ellipsis placed where LinkLine::paint draws them
// when no segment is lit, in the line's font without underline.
QList<QGlyphRun> lineRuns(const LinkLine& line, QPointF topLeft)
{
    const theme::TextStyle& style = line.style();
    const QFontMetricsF metrics(style.font);
    // The leading is split evenly: a line of height 20 in a font of height 16 and ascent 12 has
    // its baseline 2 + 12 = 14 below the top.
    const double baseline = topLeft.y() + (line.height() - metrics.height()) / 2 + metrics.ascent();
    QString full;
    for (const LinkSegment& segment : line.segments()) full += segment.text;
    // The shown text is the kept part of the line and then the ellipsis.
    const QString shown = line.shownText();
    // The kept part is the common start of the full and the shown text. When "Anna, Bert" is shown
    // as "Anna, B…", 7 characters are kept: "Anna", ", " and "Bert" draw 4, 2 and 1 of theirs, and
    // the ellipsis follows at the advance of those 7. An uncut line keeps all of its text and
    // draws no ellipsis.
    qsizetype kept = 0;
    while (kept < shown.size() && kept < full.size() && shown[kept] == full[kept]) ++kept;
    // Measured from the start of the whole text, not segment by segment, so kerning across a
    // segment's edge counts towards where the next one starts.
    const auto advance = [&](qsizetype length) {
        return length <= 0 ? 0.0 : metrics.horizontalAdvance(full.left(length));
    };
    QFont font = style.font;
    font.setUnderline(false);
    QList<QGlyphRun> runs;
    qsizetype start = 0;
    for (const LinkSegment& segment : line.segments()) {
        // For a segment wholly behind the cut, the end is not past its start, so it adds no
        // glyphs.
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
double runsRight(const QList<QGlyphRun>& runs)
{
    // The largest right edge is sought over all glyphs, because in right-to-left text the last
    // glyph is not the rightmost one. Without glyphs the result stays 0.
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
bool textIsPlain(const QString& text)
{
    return !text.contains(u'\n') && !text.contains(QChar::LineSeparator) && !text.contains(QChar(0x9c));
}

// Grows the band from top to bottom to the heights of the fonts the glyphs
// come from around their baseline: a name in a fallback font (Chinese or
// Japanese, say) reaches higher and lower than the style's own font. Marks
// stacked far above or below a letter still reach beyond it.
void growToFonts(double& top, double& bottom, const QList<QGlyphRun>& runs, double baseline)
{
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        // y grows downwards, so the ascent is taken off the baseline: with the baseline at 30 and
        // a top of 18, a fallback font of ascent 14 moves the top to 16. A smaller font leaves the
        // band as it is.
        top = std::min(top, baseline - font.ascent());
        bottom = std::max(bottom, baseline + font.descent());
    }
}

// Grows the band from top to bottom to the whole device pixels it touches:
// a clip that covers part of a pixel row drops the row, and with it the
// soft edge of a glyph.
void growToPixels(const QPainter& painter, double& top, double& bottom)
{
    const QTransform device = painter.deviceTransform();
    // Under rotation or shear the band does not follow pixel rows, and a flipped or zero scale
    // would spoil the rounding or the division; the band then stays as it is.
    if (device.type() > QTransform::TxScale || device.m22() <= 0) return;
    // At scale 1.5 without an offset, a band from 10.5 to 20.5 covers device rows 15.75 to 30.75.
    // It grows to 15 and 31, which is 10 to 20.67 in the row's units.
    top = (std::floor(top * device.m22() + device.dy()) - device.dy()) / device.m22();
    bottom = (std::ceil(bottom * device.m22() + device.dy()) - device.dy()) / device.m22();
}

// Draws the line: from its glyphs shaped once unless a segment is lit.
void paintLine(QPainter& painter, const LinkLine& line, const QList<QGlyphRun>& runs, QPointF topLeft, int hovered)
{
    // The stored glyphs hold the unlit look alone, so a lit link is left to the line itself. A
    // segment without a route does not light and takes the path below.
    if (hovered >= 0 && hovered < line.segments().size() && line.segments()[hovered].isLink()) {
        line.paint(painter, topLeft, hovered);
        return;
    }
    // Inside the box the line itself clips to, grown to its glyphs' fonts.
    const QFontMetricsF metrics(line.style().font);
    // Negative when the line is lower than its font: a line of 14 with a font of 16 gives -1, and
    // the band then runs from 1 above the line's top to 15 below it.
    const double inset = (line.height() - metrics.height()) / 2;
    double top = topLeft.y() + std::min(0.0, inset);
    double bottom = topLeft.y() + std::max(line.height(), inset + metrics.height());
    growToFonts(top, bottom, runs, topLeft.y() + inset + metrics.ascent());
    growToPixels(painter, top, bottom);
    const double wide = line.width() >= 0 ? line.width() : line.naturalWidth();
    painter.save();
    // One font height stays open on both sides, so that slanted or overhanging glyphs are not cut
    // there; the text itself was already shortened in layout. Intersecting keeps a clip the caller
    // has set.
    painter.setClipRect(QRectF(topLeft.x() - metrics.height(), top, wide + 2 * metrics.height(), bottom - top),
                        Qt::IntersectClip);
    painter.setPen(line.style().color);
    theme::drawGlyphRuns(painter, runs);
    painter.restore();
}

// A number's exact bits as four characters of a key.
void appendKeyNumber(QString& key, double value)
{
    // The bits are used instead of decimal text, so two widths that differ in the last place get
    // two entries. The fixed length of four characters needs no separator between the numbers.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) key += QChar(char16_t((bits >> (16 * i)) & 0xFFFF));
}

// What a shared line or text is keyed by besides its own text: the width,
// the place and the style it was laid out in.
QString textKey(double width, QPointF at, const theme::TextStyle& style, std::optional<QColor> hover)
{
    // The font's key is the costly part: the last one is kept.
    thread_local QFont lastFont;
    thread_local QString lastFontKey;
    // The test for an empty key covers the first call, when the style's font may equal a default
    // QFont whose key has not been read yet.
    if (lastFontKey.isEmpty() || !(style.font == lastFont)) {
        lastFont = style.font;
        lastFontKey = style.font.key();
    }
    QString key;
    key.reserve(lastFontKey.size() + 48);
    appendKeyNumber(key, width);
    appendKeyNumber(key, at.x());
    appendKeyNumber(key, at.y());
    // A style without a line height of its own is keyed as -1.
    appendKeyNumber(key, style.height.value_or(-1));
    appendKeyNumber(key, style.size);
    // These parts vary in length, so bars divide them, and the last one parts the font's key from
    // the text that the callers append.
    key += QString::number(style.color.rgba()) + u'|' + QString::number(hover ? hover->rgba() : 0) + u'|' +
           lastFontKey + u'|';
    return key;
}

// The line of the segments laid out in the width with its top-left corner at
// the point, its glyphs and its link spans there.
TrackTextCache::Line makeLine(QList<LinkSegment> segments, const theme::TextStyle& style, std::optional<QColor> hover,
                              double width, QPointF at)
{
    // The segments are stored as well as moved into the line, since a later cache hit is checked
    // against them. The line has to be laid out before its runs and spans are taken, as both
    // depend on where it was cut.
    TrackTextCache::Line made;
    made.segments = segments;
    made.line = LinkLine(std::move(segments), style, hover);
    made.line.layout(width);
    made.runs = lineRuns(made.line, at);
    made.spans = made.line.spans(at);
    return made;
}

// A column's place in the row: its box and, inside, its content.
struct Place {
    double left = 0;
    double right = 0;
    double contentLeft = 0;
    double contentRight = 0;
    // In a column squeezed below its lead and gap, the content's right edge lies left of its left
    // edge; the width is then 0, not negative.
    double contentWidth() const { return std::max(0.0, contentRight - contentLeft); }
};

// The width of a column as wide as its text.
double fitWidth(const Look& look, const ColumnSpec& column, const TrackRowItem& item)
{
    // A column of any kind but plays is measured as the duration, in tabular digits. With a least
    // width of 40, a lead of 8 and no gap, a text of 33 takes 48. An empty text takes no width at
    // all when there is a least width, and otherwise still takes the lead and the gap.
    const bool plays = column.kind == Column::plays;
    const QString& text = plays ? item.plays : item.duration;
    if (text.isEmpty() && column.least > 0) return 0;
    const double width = plays ? std::ceil(QFontMetricsF(look.plays.font).horizontalAdvance(text))
                               : theme::tabularWidth(look.digits.font, text);
    return std::max(column.least, width) + column.lead + column.gap;
}

double baselineCentred(const QFont& font, double height)
{
    // In a row of 52, a font of height 16 and ascent 12 gets its baseline at 18 + 12 = 30.
    const QFontMetricsF metrics(font);
    return (height - metrics.height()) / 2 + metrics.ascent();
}

}  // namespace

double TrackRowView::fillOf(const Look& look, const TrackRowState& state)
{
    // A current row keeps its own strength under the pointer, too. With a currentStrength of 0 it
    // falls through to the hover rule like other rows. Paint does not ask here but draws the value
    // of the cell's fill, so a row without a cell has no fill.
    if (state.current && look.currentStrength > 0) return look.currentStrength;
    return state.hovered && (look.unavailableHovers || !state.unavailable) ? look.hoverStrength : 0.0;
}

bool TrackRowView::heartShown(const Look& look, const TrackRowState& state)
{
    // Being liked is enough, even on an unavailable track: unavailableHidesHeart stops the heart
    // that hovering would bring up, and layout leaves out the span of a liked one.
    return state.liked || (state.hovered && !(state.unavailable && look.unavailableHidesHeart));
}

std::unique_ptr<TrackRowLayout> TrackRowView::layout(const AppState& app, const Look& look, const TrackRowItem& item,
                                                     double width, QWidget* owner, TrackTextCache* cache,
                                                     bool heartShown)
{
    // The item's track must not be null, while the cache may be. heartShown matters just for a
    // look with heartRoomWhileHidden; there the columns move when it changes, so the row needs a
    // new layout.
    auto layout = std::make_unique<TrackRowLayout>(owner);
    const data::Track& track = *item.track;
    width = std::max(1.0, width);
    const double height = look.height;
    // A track without a track.track counts as available.
    layout->unavailable = track.track && track.track->unavailable;

    // The right part ends at the trailing inset; the left part starts at the
    // inset and its flexible columns share the room up to the right part.
    const qsizetype n = look.columns.size();
    // Stays at -1 without a flexible column, and then the whole row is packed against the trailing
    // inset.
    qsizetype lastFlex = -1;
    for (qsizetype i = 0; i < n; ++i)
        if (!look.columns[i].fit && look.columns[i].width <= 0) lastFlex = i;
    QList<Place> places(n);
    const bool heartHidden = look.heartRoomWhileHidden && !heartShown;
    // Placed from the trailing inset inwards, which is why the loop runs backwards. A hidden heart
    // of width 0 lets the columns before it move right, and the flexible ones gain its room
    // through cut.
    double x = width - look.trailInset;
    for (qsizetype i = n - 1; i > lastFlex; --i) {
        const ColumnSpec& column = look.columns[i];
        const double w = column.kind == Column::like && heartHidden ? 0
                         : column.fit                               ? fitWidth(look, column, item)
                                                                    : column.width;
        places[i].left = x - w;
        places[i].right = x;
        x -= w;
    }
    const double cut = x;
    double fixed = 0;
    double shares = 0;
    for (qsizetype i = 0; i <= lastFlex; ++i) {
        if (look.columns[i].width > 0)
            fixed += look.columns[i].width;
        else
            shares += look.columns[i].share;
    }
    // Take a width of 600, insets of 16 and the columns index 40, names with share 2, album with
    // share 1 and duration 60. The duration stands at 524 to 584, so cut is 524 and the room is
    // 524 - 16 - 40 = 468. The names get 312 of it, from 56 to 368, and the album 156, from 368 to
    // 524. In a row too narrow for its fixed columns the room is 0.
    const double room = std::max(0.0, cut - look.inset - fixed);
    double left = look.inset;
    for (qsizetype i = 0; i <= lastFlex; ++i) {
        const ColumnSpec& column = look.columns[i];
        const double w = column.width > 0 ? column.width : shares > 0 ? room * column.share / shares : 0;
        places[i].left = left;
        places[i].right = left + w;
        left += w;
    }
    for (qsizetype i = 0; i < n; ++i) {
        Place& place = places[i];
        place.contentLeft = place.left + look.columns[i].lead;
        // In a narrow row the fixed left columns can run past cut, so their text has to end there
        // or it would draw over the right part. The index, cover and play boxes are sized from the
        // place itself and keep their full size.
        place.contentRight = (i <= lastFlex ? std::min(place.right, cut) : place.right) - look.columns[i].gap;
    }

    // A line shared with rows laid out before is taken as they had it.
    const auto line = [cache, &look](QList<LinkSegment> segments, const theme::TextStyle& style, double lineWidth,
                                     QPointF at) {
        // Names of any length: the key holds only what a line keeps of them.
        segments = LinkLine::bounded(std::move(segments));
        if (!cache) return makeLine(std::move(segments), style, look.linkHover, lineWidth, at);
        // A route is marked with > and a missing one with -, so a plain name and a link of the
        // same text do not share an entry.
        QString key = textKey(lineWidth, at, style, look.linkHover);
        for (const LinkSegment& segment : segments)
            key += (segment.route ? u'>' + *segment.route : QString(u'-')) + u'\x1f' + segment.text + u'\x1e';
        const auto found = cache->lines_.constFind(key);
        // The segments are compared as well, because a name holding one of the separators could
        // build the key of another line. Such a line is made anew and takes over the entry.
        if (found != cache->lines_.cend() && found->segments == segments) return *found;
        // The cache is emptied as a whole before the insert, with no order of use kept; later
        // layouts fill it again.
        if (cache->size() >= TrackTextCache::kLimit) cache->clear();
        TrackTextCache::Line made = makeLine(std::move(segments), style, look.linkHover, lineWidth, at);
        cache->lines_.insert(key, made);
        return made;
    };
    // Most titles fit: shaped once, their glyphs are kept as they are. One
    // that comes near the column's end is cut as any elided text is; of one
    // far longer only what the column can show is measured.
    const QFontMetricsF titleMetrics(look.title.font);
    const auto placeTitle = [&](QPointF at, double room) {
        layout->titleAt = at;
        // Three outcomes: a title that plainly fits keeps its first glyphs, while one cut by
        // boxCut and one too near the end both go through elidedText and are shaped from what it
        // returns.
        const QString fitted = theme::boxCut(item.title, look.title.font, room);
        theme::countShaped(fitted.size());
        if (fitted == item.title) {
            layout->titleRuns = theme::glyphRunsAt(look.title.font, item.title, at);
            // One unit of slack, as the glyphs' advances and the measure elidedText uses may
            // differ slightly: with a room of 200 from x 56, the glyphs have to end by 255 to be
            // kept.
            if (textIsPlain(item.title) && runsRight(layout->titleRuns) <= at.x() + room - 1) {
                layout->title = item.title;
                return;
            }
        }
        layout->title = titleMetrics.elidedText(fitted, Qt::ElideRight, room);
        layout->titleRuns = theme::glyphRunsAt(look.title.font, layout->title, at);
    };
    // Taken from an empty line, so the names and album columns can be centred before their
    // segments are made.
    const double namesHeight = LinkLine({}, look.names).height();

    // Held back until all columns are placed, because the spans join the links as play, artists,
    // album and heart whatever order the look's columns have.
    QList<LinkSpan> artistSpans;
    QList<LinkSpan> albumSpans;
    for (qsizetype i = 0; i < n; ++i) {
        const Place& place = places[i];
        const double contentWidth = place.contentWidth();
        switch (look.columns[i].kind) {
            case Column::index:
                layout->indexBox =
                    QRectF(place.contentLeft, 0, place.right - place.left - look.columns[i].lead - look.columns[i].gap,
                           height);
                break;
            case Column::rank: {
                const QString digits = QString::number(item.number);
                const double baseline = look.rankBaseline.value_or(baselineCentred(look.rank.font, height));
                layout->topRank = item.number == 1;
                // Centred digits are kept as text for drawTabular, the others are shaped here.
                // Paint draws whichever of the two is filled.
                if (look.rankCentred) {
                    layout->rankDigits = digits;
                    layout->rankAt = QPointF(
                        place.contentLeft + (contentWidth - theme::tabularWidth(look.rank.font, digits)) / 2, baseline);
                } else {
                    layout->rankRuns = theme::glyphRunsAt(look.rank.font, digits, QPointF(place.contentLeft, baseline));
                }
                break;
            }
            case Column::cover: {
                // A column of 56 with a gap of 16 gives a cover of 40, which starts at y 6 in a
                // row of 52. A cover of 41 would start at 5.5, off the whole pixels, and
                // paintTrackCover would then draw it without its cached copy.
                const double side = place.right - place.left - look.columns[i].lead - look.columns[i].gap;
                layout->coverBox = QRectF(place.contentLeft, (height - side) / 2, side, side);
                break;
            }
            case Column::title:
                placeTitle(QPointF(place.contentLeft, baselineCentred(look.title.font, height)), contentWidth);
                break;
            case Column::names: {
                // The title, the gap and the names are centred as one block: in a row of 52, a
                // title of 18, a gap of 4 and names of 16 start at 7, with the names at 29. A
                // place fixed in the look wins over this one.
                const double top = (height - titleMetrics.height() - look.titleGap - namesHeight) / 2;
                placeTitle(QPointF(place.contentLeft, look.titleBaseline.value_or(top + titleMetrics.ascent())),
                           contentWidth);
                layout->artistsAt =
                    QPointF(place.contentLeft, look.namesTop.value_or(top + titleMetrics.height() + look.titleGap));
                // namesAlbum wins over namesLinked. Plain names are one segment without a route,
                // so there is no page to open from them.
                QList<LinkSegment> names = look.namesAlbum    ? links::albumLinks(app, track)
                                           : look.namesLinked ? links::artistLine(app, track)
                                                              : QList<LinkSegment>{{std::nullopt, track.artists}};
                TrackTextCache::Line artists =
                    line(std::move(names), look.names, std::max(1.0, contentWidth), layout->artistsAt);
                layout->artists = std::move(artists.line);
                layout->artistsRuns = std::move(artists.runs);
                layout->hasArtists = true;
                // The line is laid out at a width of at least 1, but in a column without room its
                // spans are dropped, so that nothing invisible can be tapped.
                if (contentWidth > 0) artistSpans = std::move(artists.spans);
                break;
            }
            case Column::album: {
                layout->albumAt = QPointF(place.contentLeft, (height - namesHeight) / 2);
                TrackTextCache::Line album =
                    line(links::albumLinks(app, track), look.names, std::max(1.0, contentWidth), layout->albumAt);
                layout->album = std::move(album.line);
                layout->albumRuns = std::move(album.runs);
                layout->hasAlbum = true;
                if (contentWidth > 0) albumSpans = std::move(album.spans);
                break;
            }
            case Column::added: {
                const QFontMetricsF metrics(look.muted.font);
                layout->addedAt = QPointF(place.contentLeft, baselineCentred(look.muted.font, height));
                const auto made = [&] {
                    TrackTextCache::Text text;
                    text.shown = theme::shownLine(item.added, look.muted.font, contentWidth);
                    text.runs = theme::glyphRunsAt(look.muted.font, text.shown, layout->addedAt);
                    return text;
                };
                TrackTextCache::Text added;
                if (cache) {
                    // Rows added at the same displayed time share one shaped text, as the column
                    // puts it at the same place in each of them.
                    const QString key = textKey(contentWidth, layout->addedAt, look.muted, {}) + item.added;
                    const auto found = cache->texts_.constFind(key);
                    if (found != cache->texts_.cend()) {
                        added = *found;
                    } else {
                        if (cache->size() >= TrackTextCache::kLimit) cache->clear();
                        added = *cache->texts_.insert(key, made());
                    }
                } else {
                    added = made();
                }
                layout->added = added.shown;
                layout->addedRuns = added.runs;
                break;
            }
            case Column::year:
                // Without a track.track or an album year the text stays empty, and paint skips the
                // column.
                if (track.track) {
                    if (const std::optional<qint64> year = track.track->album.year())
                        layout->year = QString::number(*year);
                }
                layout->yearAt = QPointF(place.contentLeft, baselineCentred(look.digits.font, height));
                break;
            // A hidden heart leaves its box empty, which keeps it out of both the spans and the
            // painting. In a column narrower than the heart, the box reaches out equally on both
            // sides.
            case Column::like:
                // The heart's box centred in the column.
                if (!heartHidden)
                    layout->heartBox =
                        QRectF(place.contentLeft + (place.contentRight - place.contentLeft - heart_small::kBox) / 2,
                               (height - heart_small::kBox) / 2, heart_small::kBox, heart_small::kBox);
                break;
            case Column::play: {
                const double side = place.right - place.left - look.columns[i].lead - look.columns[i].gap;
                layout->playBox = QRectF(place.contentLeft, (height - side) / 2, side, side);
                break;
            }
            case Column::duration: {
                layout->duration = item.duration;
                const double baseline = look.durationBelowMiddle ? height / 2 + *look.durationBelowMiddle
                                                                 : baselineCentred(look.digits.font, height);
                // Placed back from the right edge by the text's width, so durations of different
                // lengths line up at their ends: a width of 30 ending at 584 starts at 554.
                layout->durationAt =
                    QPointF(place.contentRight - theme::tabularWidth(look.digits.font, item.duration), baseline);
                break;
            }
            case Column::plays:
                if (!item.plays.isEmpty()) {
                    const double advance = QFontMetricsF(look.plays.font).horizontalAdvance(item.plays);
                    layout->playsRuns = theme::glyphRunsAt(
                        look.plays.font, item.plays,
                        QPointF(place.contentRight - advance, baselineCentred(look.plays.font, height)));
                }
                break;
        }
    }

    // The spans in reading order.
    if (!layout->unavailable) {
        // The button of a play column comes first, then the cover if the look plays from it, then
        // the number cell. A look that offers none of them gets no play span.
        const QRectF playBox = !layout->playBox.isEmpty() ? layout->playBox
                               : look.coverPlays          ? layout->coverBox
                                                          : layout->indexBox;
        if (!playBox.isEmpty()) {
            layout->playSpan = int(layout->links.size());
            // The span is added even when it has no action of its own, so that spanName can still
            // name the control. The -1 says that it belongs to no segment of a line.
            layout->links << LinkSpan{playBox, {}, -1, look.playTaps ? RowAction::play : RowAction::none};
        }
    }
    // The marks bound half-open ranges that paint uses to tell the lines apart. With a play span,
    // two artists and an album, artistSpans is 1, albumSpans 3 and albumEnd 4, which is also the
    // heart's place.
    layout->artistSpans = int(layout->links.size());
    layout->links << artistSpans;
    layout->albumSpans = int(layout->links.size());
    layout->links << albumSpans;
    layout->albumEnd = int(layout->links.size());
    if (!layout->heartBox.isEmpty() && !(layout->unavailable && look.unavailableHidesHeart)) {
        layout->heartSpan = int(layout->links.size());
        layout->links << LinkSpan{layout->heartBox, {}, -1, look.likeTaps ? RowAction::like : RowAction::none};
    }
    layout->cover.setUrl(item.cover);
    return layout;
}

void TrackRowView::paint(QPainter& painter, const Look& look, const RowPaint& paint, const TrackRowLayout& layout,
                         const TrackRowItem& item, const TrackRowState& state, const TrackRowCell* cell)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a cell the row is drawn at rest: no fill, no plate and no bars, the plain number in
    // the number cell, and a heart just when the track is liked.
    const double fill = cell ? cell->fill.value() : 0;
    if (fill > 0) {
        QColor colour = look.fill;
        // The strength scales the alpha the colour already has: 0.5 on an alpha of 0.2 gives 0.1.
        // Values above 1 count as 1.
        colour.setAlphaF(float(colour.alphaF() * std::min(1.0, fill)));
        theme::squircle(look.fillRadius).fill(colour).paint(painter, QRectF(0, 0, paint.size.width(), look.height));
    }
    // Saved after the fill is drawn, so the opacity of an unavailable row dims its content but not
    // its fill. The restore at the end undoes it.
    painter.save();
    if (layout.unavailable && look.unavailableOpacity < 1)
        painter.setOpacity(painter.opacity() * look.unavailableOpacity);

    if (!layout.indexBox.isEmpty()) {
        if (cell)
            cell->index.paint(painter, layout.indexBox, look.indexAlign, item.number, look.indexColor);
        else
            row_index::paintContent(painter, row_index::Content::number, layout.indexBox, look.indexAlign, item.number,
                                    look.indexColor.value_or(QColor::fromRgba(theme::P.text3)), 0, 0);
    }

    // On a current track in first place the accent wins over topRank, if the look asks for it.
    const QColor rank = state.current && look.rankCurrentAccent ? theme::accent
                        : layout.topRank && look.topRank        ? *look.topRank
                                                                : look.rank.color;
    if (!layout.rankRuns.isEmpty()) {
        painter.setPen(rank);
        theme::drawGlyphRuns(painter, layout.rankRuns);
    }
    if (!layout.rankDigits.isEmpty()) {
        painter.setPen(rank);
        theme::drawTabular(painter, layout.rankAt, look.rank.font, layout.rankDigits);
    }

    if (!layout.coverBox.isEmpty()) {
        paintTrackCover(painter, look, layout.cover, layout.coverBox);
        const double plate = cell && look.coverPlays && !layout.unavailable ? cell->plate.value() : 0;
        // Hovering the current row takes the bars away, so the plate with its play or pause icon
        // can show in their place. The bars are drawn over a full plate, without the fade of the
        // other branch.
        const PlayingBarsMotion* bars =
            cell && look.plateOnCurrent && state.current && !state.hovered ? cell->index.bars() : nullptr;
        if (bars) {
            theme::squircle(look.coverRadius).fill(look.plate).paint(painter, layout.coverBox);
            const QPointF centre = layout.coverBox.center();
            playing_bars::paint(painter,
                                QPointF(centre.x() - playing_bars::kSide / 2, centre.y() - playing_bars::kSide / 2),
                                look.plateIcon, bars->t(), bars->amplitude());
        } else if (plate > 0) {
            painter.save();
            // Set once for both the plate and its icon, so they fade together, on top of any
            // opacity the row already has.
            painter.setOpacity(painter.opacity() * std::min(1.0, plate));
            theme::squircle(look.coverRadius).fill(look.plate).paint(painter, layout.coverBox);
            const bool pause = look.platePauses && state.current && state.playing;
            Ico(pause ? QStringLiteral("pause") : QStringLiteral("play"), look.plateIconSize, look.plateIcon)
                .paintCentered(painter, layout.coverBox);
            painter.restore();
        }
    }

    // The look's colour for unavailable titles wins over the accent, also on the current track.
    painter.setPen(layout.unavailable && look.unavailableTitle ? *look.unavailableTitle
                   : state.current && look.currentAccent       ? theme::accent
                                                               : look.title.color);
    {
        // Whole glyphs of the title's fonts; marks stacked beyond them are cut.
        const QFontMetricsF metrics(look.title.font);
        double top = layout.titleAt.y() - metrics.ascent();
        double bottom = layout.titleAt.y() + metrics.descent();
        growToFonts(top, bottom, layout.titleRuns, layout.titleAt.y());
        growToPixels(painter, top, bottom);
        painter.save();
        // Only the height is held in: sideways the clip spans the whole row, since layout has
        // already cut the title to its column.
        painter.setClipRect(QRectF(0, top, paint.size.width(), bottom - top), Qt::IntersectClip);
        theme::drawGlyphRuns(painter, layout.titleRuns);
        painter.restore();
    }

    // The hovered span says which line it lies on.
    const int hot = paint.hoveredLink;
    // hot counts the spans of the whole row, whereas the span's index counts the segments of its
    // own line, which is what paintLine takes. A hot outside the links lights nothing.
    const LinkSpan* span = hot >= 0 && hot < layout.links.size() ? &layout.links[hot] : nullptr;
    if (layout.hasArtists)
        paintLine(painter, layout.artists, layout.artistsRuns, layout.artistsAt,
                  span && hot >= layout.artistSpans && hot < layout.albumSpans ? span->index : -1);
    if (layout.hasAlbum)
        paintLine(painter, layout.album, layout.albumRuns, layout.albumAt,
                  span && hot >= layout.albumSpans && hot < layout.albumEnd ? span->index : -1);

    if (!layout.addedRuns.isEmpty()) {
        painter.setPen(look.muted.color);
        theme::drawGlyphRuns(painter, layout.addedRuns);
    }
    if (!layout.year.isEmpty()) {
        painter.setPen(look.digits.color);
        theme::drawTabular(painter, layout.yearAt, look.digits.font, layout.year);
    }

    if (!layout.heartBox.isEmpty()) {
        const double rest = state.liked ? 1 : 0;
        // The cell's fade is passed over when the look hides the heart of an unavailable row, so
        // hovering cannot bring it up; a liked one still shows in full.
        const bool still = layout.unavailable && look.unavailableHidesHeart;
        track_row::paintHeart(painter, layout.heartBox, cell && !still ? cell->heart.value() : rest, state.liked,
                              hot >= 0 && hot == layout.heartSpan, paint.pressed, cell ? cell->pop.scale() : 1.0,
                              look.heartIdle);
    }

    // This button follows the hover state directly and has no fade.
    if (!layout.playBox.isEmpty() && state.hovered && !layout.unavailable) {
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const bool pause = state.current && state.playing;
        const QPixmap icon = icons::pixmap(pause ? QStringLiteral("pause") : QStringLiteral("play"), look.playIconSize,
                                           look.playInk, ratio);
        const QPointF centre = layout.playBox.center();
        // The source rectangle is in the icon's own pixels and the target in the row's units, so
        // the whole icon fills the playIconSize square at any pixel ratio.
        painter.drawPixmap(QRectF(centre.x() - look.playIconSize / 2, centre.y() - look.playIconSize / 2,
                                  look.playIconSize, look.playIconSize),
                           icon, QRectF(icon.rect()));
    }

    if (!layout.duration.isEmpty()) {
        painter.setPen(look.digits.color);
        theme::drawTabular(painter, layout.durationAt, look.digits.font, layout.duration);
    }
    if (!layout.playsRuns.isEmpty()) {
        painter.setPen(look.plays.color);
        theme::drawGlyphRuns(painter, layout.playsRuns);
    }
    painter.restore();
}
