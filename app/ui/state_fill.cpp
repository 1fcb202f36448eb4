/*
 * Chooses a colour from the control's states and passes it to an animated value, which either
 * jumps or moves to it.
 */
#include "ui/state_fill.h"

// value_ is declared last, so colors_ and states_ are already initialised when colorFor reads
// them.
StateFill::StateFill(QWidget* owner, StateColors colors, int durationMs, motion::Curve curve)
    : colors_(std::move(colors)),
      durationMs_(durationMs),
      curve_(std::move(curve)),
      value_(owner, colorFor(colors_, states_))
{}

QColor StateFill::colorFor(const StateColors& colors, const FillStates& states)
{
    // A state without its own colour falls through: disabled and hovered with only a hover colour
    // gives hover.
    if (states.disabled && colors.disabled) return *colors.disabled;
    if (states.selected && colors.selected) return *colors.selected;
    if (states.pressed && colors.pressed) return *colors.pressed;
    if (states.hovered && colors.hover) return *colors.hover;
    return colors.rest;
}

void StateFill::setColors(const StateColors& colors)
{
    colors_ = colors;
    value_.set(colorFor(colors_, states_));
}

void StateFill::follow(const FillStates& states)
{
    states_ = states;
    // An invalid colour offers no start to blend from.
    if (!value_.value().isValid()) {
        value_.set(colorFor(colors_, states_));
        return;
    }
    value_.animateTo(colorFor(colors_, states_), durationMs_, curve_);
}

void StateFill::jumpTo(const FillStates& states)
{
    states_ = states;
    value_.set(colorFor(colors_, states_));
}
