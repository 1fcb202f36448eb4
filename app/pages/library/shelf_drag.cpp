/*
 * Turns pointer moves into a shelf position and keeps recent samples, from which a release derives
 * its velocity and target album.
 */
#include "pages/library/shelf_drag.h"

#include <algorithm>
#include <cmath>

#include "pages/library/ticks_painter.h"

namespace library {

ShelfDrag::ShelfDrag(double position, double x, qint64 ms) : position_(position), lastX_(x)
{
    samples_.append({ms, x});
}

double ShelfDrag::moveTo(double x, qint64 ms, int count)
{
    const double dx = x - lastX_;
    lastX_ = x;
    // Moving right lowers the position: 115 px takes 2 to 1. An empty shelf is limited like one
    // with a single album, to -0.4..0.4.
    position_ = std::clamp(position_ - dx / kUnit, -kOvershoot, std::max(0, count - 1) + kOvershoot);
    samples_.append({ms, x});
    while (samples_.size() > 2 && samples_.first().ms < ms - kVelocityWindowMs) samples_.removeFirst();
    return position_;
}

double ShelfDrag::velocity(qint64 ms) const
{
    // There is always a last sample: the constructor adds one and trimming leaves at least two.
    const Sample& last = samples_.last();
    if (ms - last.ms > kStoppedAfterMs) return 0;
    // The oldest move inside the window before the last one.
    const Sample* first = &last;
    for (const Sample& s : samples_)
        if (s.ms >= last.ms - kVelocityWindowMs) {
            first = &s;
            break;
        }
    const qint64 span = last.ms - first->ms;
    if (span <= 0) return 0;
    const double v = (last.x - first->x) * 1000.0 / double(span);
    if (std::abs(v) < kMinFling) return 0;
    return std::clamp(v, -kMaxFling, kMaxFling);
}

// At position 2, a velocity of -1150 gives 2 + 10 * 0.15 = 3.5 before near picks the album.
int ShelfDrag::settleIndex(double velocity) const { return near(position_ - velocity / kUnit * kFling); }

int ShelfDrag::cancelIndex() const { return near(position_); }

}  // namespace library
