#pragma once

// The press spring: a control's face shrinks about its centre while pressed,
// grows to its hover scale while hovered, and springs back on release with a
// slight overshoot. Widgets cannot be scaled, so the control paints its face
// through apply(); its hit area stays unscaled.

#include <QPainter>
#include <QRectF>

#include "ui/motion.h"
#include "ui/theme_tokens.h"

class PressScale {
public:
    PressScale(QWidget* owner, double pressScale, double hoverScale = 1.0)
        : pressScale_(pressScale), hoverScale_(hoverScale), scale_(owner, 1.0)
    {}

    // Sets the states; the scale animates towards their target.
    void update(bool pressed, bool hovered)
    {
        const double target = pressed ? pressScale_ : hovered ? hoverScale_ : 1.0;
        if (pressed)
            scale_.animateTo(target, theme::timing::pressMs, motion::Curve::easeOutCubic());
        else
            scale_.animateTo(target, theme::timing::pressMs, SpringCurve{theme::timing::pressBounce});
    }

    double value() const { return scale_.value(); }
    double target() const { return scale_.target(); }

    // Scales the painter about the centre of the face.
    void apply(QPainter& painter, const QRectF& face) const
    {
        const double s = scale_.value();
        if (s == 1.0) return;
        painter.translate(face.center());
        painter.scale(s, s);
        painter.translate(-face.center());
    }

private:
    double pressScale_;
    double hoverScale_;
    motion::AnimatedValue<double> scale_;
};
