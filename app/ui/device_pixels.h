#pragma once

// Pictures made once and copied on later paints stay sharp and cheap only
// when they are made at the ratio the painter really draws at and copied
// onto whole device pixels.

#include <QPainter>
#include <QPointF>
#include <cmath>

namespace device_pixels {

// Device px per px of the painter's current coordinates. A widget rendered
// into an image of another ratio than its screen's draws at the image's,
// which only the painter's device transform tells.
inline double ratioOf(const QPainter& p)
{
    const double world = p.transform().m11();
    const double device = p.deviceTransform().m11();
    return world > 0 && device > 0 ? device / world : 1.0;
}

// The point nearest to `at` on the device's pixel grid, so a picture made at
// the device's ratio is copied without resampling.
inline QPointF onPixels(QPointF at, double ratio)
{
    return QPointF(std::round(at.x() * ratio) / ratio, std::round(at.y() * ratio) / ratio);
}

}  // namespace device_pixels
