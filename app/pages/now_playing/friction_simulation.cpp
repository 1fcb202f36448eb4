/*
 * Evaluates a decaying velocity and its integral in closed form, so times can be asked in any
 * order; the drag must be above 0 and not 1, whose logarithm is 0.
 */
#include "pages/now_playing/friction_simulation.h"

#include <cmath>

namespace now_playing {

FrictionSimulation::FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance)
    : drag_(drag), logDrag_(std::log(drag)), position_(position), velocity_(velocity), tolerance_(tolerance)
{}

double FrictionSimulation::x(double t) const { return position_ + velocity_ * (std::pow(drag_, t) - 1) / logDrag_; }

double FrictionSimulation::dx(double t) const { return velocity_ * std::pow(drag_, t); }

bool FrictionSimulation::isDone(double t) const { return std::abs(dx(t)) < tolerance_.velocity; }

}  // namespace now_playing
