#pragma once

// Where one cover of the stage stands for a fractional stage position: how
// far out and back it is pushed and how far it is turned, whether it is seen
// at all, its shade and its mirror's strength, and the perspective transform
// that draws it (and maps the pointer back onto it).

#include <QList>
#include <QTransform>

#include "pages/coverflow/stage_metrics.h"

namespace coverflow {

struct CoverLook {
    // Offset from the stage position (index - position) and its size.
    double offset = 0;
    double distance = 0;
    // The cover the stage is centred on (at most one).
    bool front = false;
    // +1 right of the middle, -1 left of it.
    double side = 1;
    // Horizontal offset, depth and turn (degrees) before the side's sign.
    double x = 0;
    double z = 0;
    double angle = 0;
    // Alpha of the black over the picture (0: none) and the mirror's opacity.
    double shade = 0;
    double mirror = 0;

    static CoverLook at(double offset, const StageMetrics& m);
    // The cover's edge nearest the middle lies beyond the stage's edge.
    bool outside(const StageMetrics& m, double stageWidth) const;
    // Maps a point of the cover's column (the square and its mirror below,
    // measured from the column's top left) to the band: the cover's centre
    // stands in the middle of the stage width, `lift` below the band's top
    // plus half a cover.
    QTransform transform(const StageMetrics& m, double stageWidth) const;

    // The same map for one vertical line of the column (x from its left
    // edge), which stays vertical: its perspective divisor w (the line is
    // drawn scaled by 1 / w about the cover's middle line) and the band x it
    // lands at.
    double w(double columnX, const StageMetrics& m) const;
    double bandX(double columnX, const StageMetrics& m, double stageWidth) const;
};

// The mirror below the cover, as a share of its side.
inline constexpr double kMirrorShare = 0.42;

// The indexes of the covers to build for the position, the farthest first
// (the nearest is painted last, on top).
QList<int> coversToBuild(double position, int count, double stageWidth, const StageMetrics& m);

// The width a picture shown `size` px wide is decoded at: whole multiples of
// 128 physical px, from 128 to 4096.
int decodeWidth(double size, double pixelRatio);

}  // namespace coverflow
