#pragma once

// One line of link segments in a text style: laid out as a single line and,
// when too long for its width, cut as a whole with an ellipsis, so segments
// past the cut have no place and cannot be hovered or clicked. LinkText
// shows one; rows of the painted list lay theirs out and hand the spans on.

#include <QColor>
#include <QList>
#include <QPainter>

#include "ui/link_segment.h"
#include "ui/theme.h"

class LinkLine {
public:
    LinkLine() = default;
    LinkLine(QList<LinkSegment> segments, theme::TextStyle style, std::optional<QColor> hoverColor = std::nullopt);

    // The segments as a line keeps them: no more than a line can show of
    // their texts (those past it empty), line breaks as blanks.
    static QList<LinkSegment> bounded(QList<LinkSegment> segments);

    const QList<LinkSegment>& segments() const { return segments_; }
    const theme::TextStyle& style() const { return style_; }
    QColor hoverColor() const;

    // The whole line's width without a cut, and the line's height.
    double naturalWidth() const;
    double height() const;

    // Lays the line out in the width (a new width lays it out anew).
    void layout(double width);
    double width() const { return width_; }
    // The line is cut at the current width.
    bool elided() const { return shownLength_ < full_.size(); }
    // The text as drawn at the current width (the ellipsis included).
    QString shownText() const { return full_.left(shownLength_) + ellipsis_; }
    // Where the segment's shown part is drawn, from the line's top-left
    // corner; empty for a segment past the cut.
    QRectF segmentRect(int index) const;
    // The link segment at the point, or -1.
    int linkAt(QPointF point) const;
    // The shown link segments where they are drawn, moved by the origin.
    QList<LinkSpan> spans(QPointF origin = {}) const;

    // Draws the line with its top-left corner at the point; the hovered
    // segment (or -1) in the hover colour, underlined.
    void paint(QPainter& painter, QPointF topLeft, int hovered = -1) const;

private:
    double advance(int length) const;
    // Places the line's ellipsis after what the width shows of the text.
    void elide(const QString& text, double width);

    QList<LinkSegment> segments_;
    theme::TextStyle style_;
    std::optional<QColor> hoverColor_;
    // The segments' texts in one, and where each starts in it.
    QString full_;
    QList<int> starts_;
    // Measured once, when first asked.
    mutable std::optional<double> naturalWidth_;
    double width_ = -1;
    qsizetype shownLength_ = 0;
    QString ellipsis_;
};
