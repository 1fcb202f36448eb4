#pragma once

// A fling slowed by friction: the velocity falls to drag^t of its start value
// after t seconds, and the position follows it.

namespace now_playing {

class FrictionSimulation {
public:
    struct Tolerance {
        double distance = 0.5;
        double time = 0.001;
        // Slower than this and the fling is over.
        double velocity = 20;
    };

    FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance);

    // At t seconds after the start.
    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;

    const Tolerance& tolerance() const { return tolerance_; }

private:
    double drag_;
    double logDrag_;
    double position_;
    double velocity_;
    Tolerance tolerance_;
};

}  // namespace now_playing
