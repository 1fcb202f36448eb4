/*
 * Derives the stage's sizes from one clamped scale; only the covers' top, and what hangs from it,
 * also follows the page height directly.
 */
#include "pages/coverflow/stage_metrics.h"

#include <algorithm>

namespace coverflow {

StageMetrics StageMetrics::from(double width, double height)
{
    StageMetrics m;
    const double s = std::clamp(std::min(height / kDesignHeight, width / kDesignWidth), kMinScale, kMaxScale);
    m.scale = s;
    m.side = 487.2 * s;
    // On a 1560 by 900 page the scale is min(1, 2) = 1, giving 415.6 - 243.6 = 172.
    m.top = std::max(kMinTop, kTopShare * height - m.side / 2);
    m.lift = 32 * s;
    m.bandHeight = 560 * s;
    m.distance = 2000 * s;
    m.sideOffset = 420 * s;
    m.sideDepth = 745 * s;
    m.sideStep = 165 * s;
    m.dragUnit = 120 * s;
    m.titleTop = m.top + m.side + 9.8 * s;
    m.floorTop = m.top + 412.8 * s;
    m.floorHeight = 111.36 * s;
    m.blackTop = m.floorTop + m.floorHeight - 1;
    return m;
}

}  // namespace coverflow
