#pragma once

// The animated colour of a control's face (or label) for its states: a
// colour per state and the animation towards the colour of the current ones.
// The control owns one and calls follow() whenever a state changes; new
// colours apply at once, only state changes animate.

#include <QColor>
#include <optional>

#include "ui/motion.h"

// The colours by state. The first state that is on and has a colour decides,
// in the order disabled, selected, pressed, hovered; else rest.
struct StateColors {
    QColor rest{};
    std::optional<QColor> hover{};
    std::optional<QColor> pressed{};
    std::optional<QColor> selected{};
    std::optional<QColor> disabled{};
    bool operator==(const StateColors&) const = default;
};

// The states a fill follows.
struct FillStates {
    bool hovered = false;
    bool pressed = false;
    bool selected = false;
    bool disabled = false;
    bool operator==(const FillStates&) const = default;
};

class StateFill {
public:
    StateFill(QWidget* owner, StateColors colors, int durationMs, motion::Curve curve = motion::Curve::easeOutCubic());

    static QColor colorFor(const StateColors& colors, const FillStates& states);

    // Takes the colours and shows the current states' colour at once.
    void setColors(const StateColors& colors);
    // Animates to the colour of the states (at once while nothing valid is shown yet).
    void follow(const FillStates& states);
    // Shows the colour of the states at once.
    void jumpTo(const FillStates& states);

    const StateColors& colors() const { return colors_; }
    const FillStates& states() const { return states_; }
    // The colour drawn now and the one it moves to.
    const QColor& value() const { return value_.value(); }
    const QColor& target() const { return value_.target(); }

private:
    StateColors colors_;
    FillStates states_;
    int durationMs_;
    motion::Curve curve_;
    motion::AnimatedValue<QColor> value_;
};
