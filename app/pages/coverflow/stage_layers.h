#pragma once

// The pictures of a stage frame as they are laid on the device, in order:
// each with the map of its px onto the device's, its opacity, shade and
// whether it is read between texels. Laying them is cut in strips of device
// rows, each strip laying every picture in order, shared between the painting
// thread and a few workers. Under the pictures a strip may first lay a plain
// backdrop of one colour per row (a vertical wash), so that the wash too is
// laid by all the threads rather than by the painter alone.

#include <QImage>
#include <QList>
#include <QRect>
#include <QTransform>
#include <vector>

namespace coverflow {

class StripWorkers;

struct StageLayer {
    QImage source;
    // Source px to device px: a map that keeps vertical lines vertical.
    QTransform toDevice;
    double opacity = 1;
    bool smooth = false;
    // Alpha of the black laid over the picture's pixels.
    double shade = 0;
};

// The opaque colours of the rows of `area` (device px), top row first.
struct StageBackdrop {
    QRect area;
    std::vector<quint32> rows;
};

void layLayers(QImage& target, const QRect& clip, const QList<StageLayer>& layers, StripWorkers& workers,
               const StageBackdrop& backdrop = {});

}  // namespace coverflow
