#pragma once

// Bars drawn as a squircle filled part of the way (progress and scrub bars):
// the filled shape is drawn once per size, radius, colour and ratio and
// copied after, column range by column range. A path fill with smoothed
// edges, or a fill under a clip path, costs far more per paint and Qt hands
// it out to its pool threads, which a bar repainted several times a second
// while a track plays should not wake.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace theme {

// Paints the part of the squircle of `box` filled with `color` that lies
// between x = from and x = to (measured from the box's left edge). A device
// pixel the range covers only in part is drawn at that part's opacity, as a
// smoothed fill would draw it.
void paintSquircleSpan(QPainter& painter, const QRectF& box, double radius, const QColor& color, double from,
                       double to);

}  // namespace theme
