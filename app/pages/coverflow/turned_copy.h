#pragma once

// A cover's square and mirror drawn once through the perspective of the
// first side place (one cover out, on the left or the right), in device px.
// Every side cover shares that turn, so the copy serves it wherever it stands
// further out. Made from plain images, so it can be made off the GUI thread.

#include <QImage>
#include <QRect>
#include <functional>

#include "pages/coverflow/stage_metrics.h"

namespace coverflow {

struct TurnedCopy {
    // What it was made from: the face's and mirror's cache keys, the side
    // (+1 right, -1 left, 0 none), the stage's sizes and the pixel ratio.
    qint64 face = 0;
    qint64 mirror = 0;
    int side = 0;
    double cover = 0;
    double distance = 0;
    double sideOffset = 0;
    double sideDepth = 0;
    double lift = 0;
    double ratio = 0;
    bool smooth = false;
    QImage faceTurned;
    QImage mirrorTurned;
    // Where the pictures lie at the first side place, in device px from the
    // stage's middle and the band's top.
    QRect faceBox;
    QRect mirrorBox;

    // Made for these images, this side and stage, at this ratio.
    bool fits(const QImage& faceImage, const QImage& mirrorImage, int side, const StageMetrics& m, double ratio) const;
};

// `between` is called between the pieces of the work (none: done at once).
TurnedCopy makeTurned(const QImage& face, const QImage& mirror, int side, const StageMetrics& m, double ratio,
                      bool smooth, const std::function<void()>& between = {});

}  // namespace coverflow
