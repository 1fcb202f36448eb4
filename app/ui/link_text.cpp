/*
 * Shows a LinkLine in a widget and turns mouse events into hover changes and route openings. The
 * widget's width drives the line's layout, and origin() centres the line vertically; painting and
 * hit tests share that offset. Presses and releases are paired by segment index, so both indexes
 * are reset when the segments are replaced.
 */
#include "ui/link_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "state/app_state.h"

LinkText::LinkText(AppState& app, QList<LinkSegment> segments, theme::TextStyle style, std::optional<QColor> hoverColor,
                   QWidget* parent)
    : QWidget(parent), app_(app), line_(std::move(segments), std::move(style), hoverColor)
{
    // Without tracking, Qt sends move events just while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LinkText::setSegments(QList<LinkSegment> segments)
{
    line_ = LinkLine(std::move(segments), line_.style(), line_.hoverColor());
    // A fresh line has no width yet, and replacing it triggers no resize event by itself.
    line_.layout(width());
    pressed_ = -1;
    hovered_ = -1;
    setHovered(underMouse() ? linkAt(mapFromGlobal(QCursor::pos())) : -1);
    updateGeometry();
    update();
}

QSize LinkText::sizeHint() const { return {int(std::ceil(line_.naturalWidth())), int(std::ceil(line_.height()))}; }

// The zero width lets a layout squeeze the view below its text, which is then elided.
QSize LinkText::minimumSizeHint() const { return {0, int(std::ceil(line_.height()))}; }

QPointF LinkText::origin() const { return {0, (height() - line_.height()) / 2}; }

QRect LinkText::segmentRect(int index) const { return line_.segmentRect(index).translated(origin()).toAlignedRect(); }

int LinkText::linkAt(QPointF pos) const { return line_.linkAt(pos - origin()); }

void LinkText::setHovered(int segment)
{
    if (segment == hovered_) return;
    hovered_ = segment;
    if (segment >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void LinkText::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    line_.paint(painter, origin(), hovered_);
}

void LinkText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    line_.layout(width());
    // A segment cut away under a resting pointer is no longer hovered.
    if (hovered_ >= 0 && line_.segmentRect(hovered_).isEmpty()) setHovered(-1);
}

void LinkText::mouseMoveEvent(QMouseEvent* event) { setHovered(linkAt(event->position())); }

void LinkText::mousePressEvent(QMouseEvent* event)
{
    const int segment = linkAt(event->position());
    if (event->button() != Qt::LeftButton || segment < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = segment;
    event->accept();
}

void LinkText::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = pressed_;
    // Cleared before any return, so a press is used up by the next release whichever button that
    // was.
    pressed_ = -1;
    if (event->button() != Qt::LeftButton || pressed < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Letting go over another segment, or off the links, opens nothing.
    if (linkAt(event->position()) != pressed) return;
    // The route is copied out of the line, and no member is touched after open() returns.
    const std::optional<QString> route = line_.segments().value(pressed).route;
    // Opening may take this view down with the page it stands on.
    if (route) app_.open(*route);
}

void LinkText::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(-1);
}

void LinkText::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Forgets a press cut short by hiding, so a later release does not open its route.
    pressed_ = -1;
    setHovered(-1);
}
