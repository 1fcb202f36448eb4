#pragma once

// Rounded-superellipse boxes: corners with continuous curvature instead of
// circular arcs. Paths are cached per size and radius.

#include <QColor>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <optional>

namespace theme {

// The squircle outline of the rectangle; the radius is clamped to half the
// shorter side, where the ends become round.
QPainterPath squirclePath(const QRectF& rect, double radius);

struct BoxShadow {
    BoxShadow() = default;
    BoxShadow(QColor color, QPointF offset, double blur, double spread = 0)
        : color(color), offset(offset), blur(blur), spread(spread)
    {}

    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;
};

struct Side {
    Side() = default;
    Side(QColor color, double width = 1) : color(color), width(width) {}

    QColor color;
    double width = 1;
};

// A squircle box decoration: shadows first, then the fill, then an outline
// drawn inside the edge. squircle(14).fill(c).outline(Side(c2)).shadow(s).
struct Squircle {
    double radius = 0;
    std::optional<QColor> color;
    std::optional<Side> side;
    QList<BoxShadow> shadows;

    Squircle& fill(QColor value)
    {
        color = value;
        return *this;
    }
    Squircle& outline(Side value)
    {
        side = value;
        return *this;
    }
    Squircle& shadow(BoxShadow value)
    {
        shadows << value;
        return *this;
    }
    void paint(QPainter& painter, const QRectF& rect) const;
};

inline Squircle squircle(double radius)
{
    Squircle box;
    box.radius = radius;
    return box;
}

}  // namespace theme
