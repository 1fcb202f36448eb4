#pragma once

// A picture copied through a perspective that keeps vertical lines vertical
// (a cover turned about its vertical axis), done here instead of through the
// painter's general projective path, which costs several times more per
// pixel: each target column reads one source column, whose rows follow the
// target rows linearly.

#include <QImage>
#include <QRect>
#include <QTransform>

namespace coverflow {

// Draws `source` (premultiplied or opaque 32-bit) over `target` (premultiplied
// 32-bit): `map` takes source pixel coordinates to target pixel coordinates.
// Target pixels whose centre maps inside the source are drawn (no edge
// smoothing, as a painter's copy without antialiasing), `smooth` reads
// between texels, else the nearest one. Only pixels inside `clip` change.
// `shade` lays black of that alpha over the source's pixels first.
void drawProjected(QImage& target, const QRect& clip, const QImage& source, const QTransform& map, double opacity,
                   bool smooth, double shade = 0);

// `source` (premultiplied 32-bit) with black of alpha `shade` laid over its
// pixels, then faded to `opacity`, written into `target`, which is reused
// when it has the size and is not shared.
void shadeCopy(QImage& target, const QImage& source, double shade, double opacity = 1);

}  // namespace coverflow
