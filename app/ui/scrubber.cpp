/*
 * Turns mouse input on a bar into a fraction of its width, leaving the drawing to the builder. A
 * left press starts a drag, each move of it goes to onScrub, and end passes the last fraction to
 * onSeek. Release, cancel, hiding and a lost grab all finish through end, which does nothing when
 * no drag runs.
 */
#include "ui/scrubber.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "core/lifetime.h"

Scrubber::Scrubber(Builder builder, std::function<void(double)> onScrub, std::function<void(double)> onSeek,
                   QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), onScrub_(std::move(onScrub)), onSeek_(std::move(onSeek))
{
    // Without tracking, Qt sends moves only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

// At a width of 200, x 50 gives 0.25, -10 gives 0 and 260 gives 1. The minimum of 1 avoids
// dividing by zero.
double Scrubber::fractionAt(double x) const { return std::clamp(x / std::max(1, width()), 0.0, 1.0); }

void Scrubber::setHover(std::optional<double> hover)
{
    if (hover_ == hover) return;
    hover_ = hover;
    update();
    emit statesChanged();
}

void Scrubber::setDragging(bool dragging)
{
    if (dragging_ == dragging) return;
    dragging_ = dragging;
    update();
    emit statesChanged();
}

void Scrubber::move(double x)
{
    last_ = fractionAt(x);
    // onScrub may destroy the widget, so the hover is set only if it still exists.
    const lifetime::Guard alive(this);
    if (onScrub_) onScrub_(last_);
    if (alive) setHover(last_);
}

void Scrubber::end()
{
    if (!dragging_) return;
    // Cleared before onSeek, so a callback that hides the bar does not cause a second seek.
    setDragging(false);
    if (onSeek_) onSeek_(last_);
}

void Scrubber::cancel() { end(); }

void Scrubber::paintEvent(QPaintEvent*)
{
    if (!builder_ || width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    builder_(painter, QRectF(rect()), hover_, dragging_);
}

void Scrubber::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    setDragging(true);
    move(event->position().x());
}

void Scrubber::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (dragging_)
        move(event->position().x());
    else
        setHover(fractionAt(event->position().x()));
}

void Scrubber::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    const lifetime::Guard alive(this);
    // The release point is scrubbed first, so the seek goes there.
    move(event->position().x());
    if (alive) end();
}

void Scrubber::leaveEvent(QEvent*)
{
    if (!dragging_) setHover(std::nullopt);
}

void Scrubber::wheelEvent(QWheelEvent* event) { event->accept(); }

void Scrubber::hideEvent(QHideEvent*) { end(); }

bool Scrubber::event(QEvent* event)
{
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel) end();
    return QWidget::event(event);
}
