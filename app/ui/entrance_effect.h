#pragma once

// The entrance of a modal card: the card is drawn at an opacity and scaled
// about its centre from a starting scale up to 1 as the progress goes 0..1.

#include <QGraphicsEffect>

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
