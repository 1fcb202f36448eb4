#pragma once

// The on/off switch. A tap asks the owner for the other value through
// onChanged; the switch moves only when the owner passes the new value back.

#include <functional>

#include "ui/motion.h"
#include "ui/tap.h"

class Toggle : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 44;
    static constexpr int kHeight = 26;
    static constexpr int kKnob = 20;
    static constexpr int kKnobPressed = 24;

    Toggle(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged) { onChanged_ = std::move(onChanged); }

    // The knob's position (0 off, 1 on; overshoots with the spring) and width.
    double position() const { return t_.value(); }
    double knobWidth() const { return knob_.value(); }
    QRectF knobRect() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void onStatesChanged() override;
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    bool value_;
    bool drawn_ = false;
    std::function<void(bool)> onChanged_;
    motion::AnimatedValue<double> t_;
    motion::AnimatedValue<double> knob_;
};
