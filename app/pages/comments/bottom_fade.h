#pragma once

// Draws a widget fully down to a share of its height and fading out to
// transparent below that, so a list runs out softly at its bottom edge over
// any background.

#include <QGraphicsEffect>

namespace comments {

class BottomFadeEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // from: the share of the height (0..1) where the fade starts.
    explicit BottomFadeEffect(double from, QObject* parent = nullptr) : QGraphicsEffect(parent), from_(from) {}

    double from() const { return from_; }

protected:
    void draw(QPainter* painter) override;

private:
    double from_;
};

}  // namespace comments
