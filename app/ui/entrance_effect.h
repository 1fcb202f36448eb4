#pragma once

// The entrance of a modal card: the card is drawn at an opacity and scaled
// about its centre from a starting scale up to 1 as the progress goes 0..1.

#include <QGraphicsEffect>
#include <QList>

#include "ui/squircle.h"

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

}  // namespace entrance
