/*
 * Draws an on/off switch whose owner decides the value: a tap reports the opposite value, and
 * setValue moves the knob. Paint combines two animated values, t_ for position and colour, knob_
 * for the width.
 */
#include "ui/toggle.h"

#include <QPainter>
#include <algorithm>

#include "ui/squircle.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

Toggle::Toggle(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : Tap(parent), value_(value), onChanged_(std::move(onChanged)), t_(this, value ? 1.0 : 0.0), knob_(this, kKnob)
{
    setFixedSize(kWidth, kHeight);
    setToggled(value_);
    setOnTap([this] {
        if (onChanged_) onChanged_(!value_);
    });
}

void Toggle::setValue(bool value)
{
    if (value_ == value) return;
    value_ = value;
    setToggled(value_);
    // Until it has been drawn the switch simply stands at its value.
    if (drawn_)
        t_.animateTo(value_ ? 1.0 : 0.0, theme::toggle::moveMs, SpringCurve{theme::toggle::moveBounce});
    else
        t_.set(value_ ? 1.0 : 0.0);
}

QRectF Toggle::knobRect() const
{
    // The knob keeps 3 px to either end at any width: when on, 20 px wide starts at 21 and 24 px
    // wide at 17, both ending at 41 of 44.
    const double width = knob_.value();
    return {(38.0 - width) * t_.value() + 3.0, 3.0, width, double(kKnob)};
}

void Toggle::onStatesChanged()
{
    knob_.animateTo(pressed() ? kKnobPressed : kKnob, theme::toggle::knobMs);
    update();
}

void Toggle::paintContent(QPainter& painter, const QRectF&, bool, bool)
{
    drawn_ = true;
    // The spring can overshoot; the colours are held to 0..1 while knobRect follows the raw value.
    const double mix = std::clamp(t_.value(), 0.0, 1.0);
    namespace look = theme::toggle;
    theme::squircle(look::trackRadius)
        .fill(motion::lerp(look::track, theme::accent, mix))
        .paint(painter, QRectF(0, 0, kWidth, kHeight));
    theme::squircle(look::knobRadius).fill(motion::lerp(look::knob, look::onKnob, mix)).paint(painter, knobRect());
}
