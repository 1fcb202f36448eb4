#pragma once

// Smoothed and masked fills drawn strip by strip. Qt's raster engine hands
// any fill through its general path (a scaled picture, a gradient, a
// composition mode other than plain drawing) of more than 95 lines to its
// pool threads, a few lines each, which for a few hundred pixels of a frame
// costs more in wake-ups than it saves; strips of fewer lines stay on the
// painting thread.

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace theme {

inline constexpr int kStripLines = 64;

// Draws `image` scaled by `scale` about its top-left corner, which lands at
// `at`, smoothly (its outline is not smoothed: give it a clear border).
void drawScaledImage(QPainter& painter, QPointF at, double scale, const QImage& image);

// Fills `rect` (on whole device pixels) with `brush` in the painter's
// composition mode.
void fillInStrips(QPainter& painter, const QRectF& rect, const QBrush& brush);

}  // namespace theme
