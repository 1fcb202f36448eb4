/*
 * Joins the texts of link segments into one string, fits it to a width and maps places in it back
 * to segments. The constructor bounds the texts and records where each one starts; layout() then
 * finds how many characters are shown and what ellipsis follows. Hit tests, spans and painting all
 * derive from those starts and that shown length, so they agree on where a segment stands. Call
 * layout() again when the width changes; before the first call the line counts as uncut.
 */
#include "ui/link_line.h"

#include <QFontMetricsF>
#include <algorithm>

#include "core/text_cut.h"
#include "ui/laid_text_cache.h"
#include "ui/text_fit.h"
#include "ui/text_limits.h"
#include "ui/theme_link_tokens.h"

LinkLine::LinkLine(QList<LinkSegment> segments, theme::TextStyle style, std::optional<QColor> hoverColor)
    : segments_(bounded(std::move(segments))), style_(std::move(style)), hoverColor_(hoverColor)
{
    // Texts "A", ", " and "Bob" give the starts 0, 1 and 3 in "A, Bob". Emptied segments keep
    // their entry, so indexes match the caller's list.
    for (const LinkSegment& segment : segments_) {
        starts_ << int(full_.size());
        full_ += segment.text;
    }
    shownLength_ = full_.size();
}

QList<LinkSegment> LinkLine::bounded(QList<LinkSegment> segments)
{
    qsizetype length = 0;
    for (LinkSegment& segment : segments) {
        // No more than a line can show is measured; the segments past it
        // are left empty.
        segment.text =
            theme::boundCharacters(text_cut::cut(segment.text, std::max<qsizetype>(theme::kMaxLineChars - length, 0)));
        // One line: line breaks inside names show as blanks.
        segment.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Counts what was kept of this segment, so the next one gets just the rest of the line's
        // allowance.
        length += segment.text.size();
    }
    return segments;
}

QColor LinkLine::hoverColor() const { return hoverColor_.value_or(theme::link::hover); }

// Measures the prefix of the joined text, so a segment's left edge is the width of everything
// before it.
double LinkLine::advance(int length) const
{
    if (length <= 0) return 0;
    return QFontMetricsF(style_.font).horizontalAdvance(full_.left(length));
}

double LinkLine::naturalWidth() const
{
    if (!naturalWidth_) {
        theme::countShaped(full_.size());
        naturalWidth_ = advance(int(full_.size()));
    }
    return *naturalWidth_;
}

double LinkLine::height() const
{
    // The style's height is a multiple of its font size: 1.5 at size 14 makes a line of 21.
    if (style_.height) return style_.size * *style_.height;
    return QFontMetricsF(style_.font).lineSpacing();
}

void LinkLine::layout(double width)
{
    width = std::max(width, 0.0);
    // The width starts at -1 and requests are clamped to zero or more, so the first layout is
    // never skipped here.
    if (width == width_) return;
    width_ = width;
    ellipsis_.clear();
    shownLength_ = full_.size();
    // Only what the width can show is measured.
    const QString shown = theme::boxCut(full_, style_.font, width);
    theme::countShaped(shown.size());
    // The comparison comes first so that a text already cut by boxCut() does not have its full
    // width measured.
    if (shown == full_ && naturalWidth() <= width) return;
    elide(shown, width);
}

void LinkLine::elide(const QString& text, double width)
{
    // Whatever Qt keeps before its ellipsis is the shown part: grapheme
    // clusters stay whole and the result fits as any elided text does.
    const QString elided = QFontMetricsF(style_.font).elidedText(text, Qt::ElideRight, width);
    // The match with the full text ends where the ellipsis begins: "Anna, B…" against "Anna, Ben"
    // shares 7 characters, and the remaining "…" is kept apart.
    qsizetype common = 0;
    while (common < elided.size() && common < full_.size() && elided[common] == full_[common]) ++common;
    shownLength_ = common;
    ellipsis_ = elided.mid(common);
}

QRectF LinkLine::segmentRect(int index) const
{
    if (index < 0 || index >= segments_.size()) return {};
    const int start = starts_[index];
    // A segment crossing the cut keeps its shown part: start 6, length 3 and 7 characters shown
    // give 6 to 7. The ellipsis belongs to no segment, so it cannot be hit.
    const int end = std::min<int>(start + int(segments_[index].text.size()), int(shownLength_));
    if (end <= start) return {};
    const double left = advance(start);
    return QRectF(left, 0, advance(end) - left, height());
}

int LinkLine::linkAt(QPointF point) const
{
    for (int i = 0; i < segments_.size(); ++i)
        if (segments_[i].isLink() && segmentRect(i).contains(point)) return i;
    return -1;
}

QList<LinkSpan> LinkLine::spans(QPointF origin) const
{
    QList<LinkSpan> result;
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF rect = segmentRect(i);
        if (segments_[i].isLink() && !rect.isEmpty()) result << LinkSpan{rect.translated(origin), segments_[i], i};
    }
    return result;
}

void LinkLine::paint(QPainter& painter, QPointF topLeft, int hovered) const
{
    const QFontMetricsF metrics(style_.font);
    // Leading split evenly above and below the glyphs, as theme::Tx draws.
    const double inset = (height() - metrics.height()) / 2;
    const double baseline = topLeft.y() + inset + metrics.ascent();
    painter.save();
    // Marks stacked on a letter stay inside the line and its glyph height.
    const double top = topLeft.y() + std::min(0.0, inset);
    const double bottom = topLeft.y() + std::max(height(), inset + metrics.height());
    const double wide = width_ >= 0 ? width_ : naturalWidth();
    // With a line height of 16 and glyphs 20 high the inset is -2, and the clip runs from -2 to 18
    // so no glyph is cut. One glyph height is added at each side for strokes that overhang their
    // advance.
    painter.setClipRect(QRectF(topLeft.x() - metrics.height(), top, wide + 2 * metrics.height(), bottom - top),
                        Qt::IntersectClip);
    for (int i = 0; i < segments_.size(); ++i) {
        const int start = starts_[i];
        const int end = std::min<int>(start + int(segments_[i].text.size()), int(shownLength_));
        if (end <= start) continue;
        QFont font = style_.font;
        // An index of -1 matches no segment, and plain text stays unlit even when its index is
        // passed.
        const bool lit = i == hovered && segments_[i].isLink();
        font.setUnderline(lit);
        painter.setFont(font);
        painter.setPen(lit ? hoverColor() : style_.color);
        painter.drawText(QPointF(topLeft.x() + advance(start), baseline), full_.mid(start, end - start));
    }
    if (!ellipsis_.isEmpty()) {
        painter.setFont(style_.font);
        painter.setPen(style_.color);
        painter.drawText(QPointF(topLeft.x() + advance(int(shownLength_)), baseline), ellipsis_);
    }
    painter.restore();
}
