#pragma once

// One line of link segments as a view: each linked segment lights up and
// underlines under the pointer on its own and opens its route when clicked;
// the line is cut as a whole with an ellipsis. Names are drawn as plain
// text, never read as markup.

#include <QWidget>

#include "ui/link_line.h"

class AppState;

class LinkText : public QWidget {
    Q_OBJECT

public:
    LinkText(AppState& app, QList<LinkSegment> segments, theme::TextStyle style,
             std::optional<QColor> hoverColor = std::nullopt, QWidget* parent = nullptr);

    // A new line; the hovered segment is cleared.
    void setSegments(QList<LinkSegment> segments);
    const QList<LinkSegment>& segments() const { return line_.segments(); }
    const LinkLine& line() const { return line_; }
    // The segment drawn hovered, or -1.
    int hoveredSegment() const { return hovered_; }
    // Where the segment is drawn in the view (empty past the cut).
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointF origin() const;
    int linkAt(QPointF pos) const;
    void setHovered(int segment);

    AppState& app_;
    LinkLine line_;
    int hovered_ = -1;
    // The segment the button went down on; a click is a release on it.
    int pressed_ = -1;
};
