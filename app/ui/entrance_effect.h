#pragma once

// The entrance of a modal card: the card is drawn at an opacity and scaled
// about its centre from a starting scale up to 1 as the progress goes 0..1.

#include <QGraphicsEffect>
#include <QList>
#include <QRect>

#include "ui/squircle.h"

class QMouseEvent;
class QWidget;

class EntranceEffect : public QGraphicsEffect {
public:
    explicit EntranceEffect(QObject* parent, double fromScale = 0.96) : QGraphicsEffect(parent), from_(fromScale) {}

    void setProgress(double v)
    {
        v_ = v;
        update();
    }
    double progress() const { return v_; }
    // The scale drawn at the progress.
    double scaleAt(double v) const { return from_ + (1 - from_) * v; }

protected:
    void draw(QPainter* painter) override;

private:
    double from_;
    double v_ = 0;
};

namespace entrance {

// Moves the card's effect to the progress; at 1 the effect is removed so the
// settled card draws directly.
void applyTo(QWidget* card, double v);

// The layer under a modal card at the entrance progress: the barrier colour
// over the whole area, then the card's shadows scaled with the card.
void paintBackdrop(QPainter& painter, const QRectF& area, const QColor& barrier, const QRectF& card, double radius,
                   const QList<theme::BoxShadow>& shadows, double v);

// A tap on the barrier around a modal card: pressed and released outside the
// card. The layer hands it its mouse presses and releases (it takes them all,
// so nothing under the barrier sees them).
class BarrierTap {
public:
    void press(QMouseEvent* event, const QRect& card);
    // True when the release ends a tap on the barrier.
    bool release(QMouseEvent* event, const QRect& card);

private:
    bool pressedOnBarrier_ = false;
};

}  // namespace entrance
