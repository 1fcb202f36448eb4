#pragma once

// An animated number that does not tick by itself: its owner asks for its
// value at a clock time, and one frame source steps every line of the pane.
// Retargeting starts from the value at that time; a running move to the same
// target keeps going.

#include <algorithm>

#include "ui/motion.h"

namespace now_playing {

class Tween {
public:
    explicit Tween(double value = 0) : from_(value), to_(value) {}

    double at(qint64 nowMs) const
    {
        if (ms_ <= 0 || nowMs >= start_ + ms_) return to_;
        const double t = std::clamp(double(nowMs - start_) / double(ms_), 0.0, 1.0);
        return motion::lerp(from_, to_, curve_(t));
    }
    bool running(qint64 nowMs) const { return ms_ > 0 && nowMs < start_ + ms_; }
    double target() const { return to_; }
    // When the running move ends (or ended).
    qint64 end() const { return start_ + ms_; }

    void set(double value)
    {
        from_ = to_ = value;
        ms_ = 0;
    }

    void animateTo(double target, int durationMs, const motion::Curve& curve, qint64 nowMs)
    {
        if (target == to_ && (running(nowMs) || at(nowMs) == target)) return;
        if (durationMs <= 0) {
            set(target);
            return;
        }
        from_ = at(nowMs);
        to_ = target;
        start_ = nowMs;
        ms_ = durationMs;
        curve_ = curve;
    }

private:
    double from_;
    double to_;
    qint64 start_ = 0;
    int ms_ = 0;
    motion::Curve curve_;
};

}  // namespace now_playing
