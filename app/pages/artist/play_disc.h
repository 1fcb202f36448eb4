#pragma once

// The round white play button of the release cards, with a dark "play"
// icon and the tip "Play". Its owner may fade it and move it down.

#include <functional>

#include "ui/tap.h"

namespace artist {

class PlayDisc : public Tap {
    Q_OBJECT

public:
    PlayDisc(double diameter, std::function<void()> onPlay, QWidget* parent = nullptr);

    // How much of it shows (0..1) and how far below its place it is drawn.
    void setLook(double opacity, double dy);
    double opacity() const { return opacity_; }
    double diameter() const { return diameter_; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    double diameter_;
    double opacity_ = 1;
    double dy_ = 0;
};

}  // namespace artist
