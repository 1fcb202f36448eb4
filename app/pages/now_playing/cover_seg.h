#pragma once

// An icon segment of the now-playing transport bar: a translucent dark tile
// over the cover's tone with one icon, a dot under it that springs in while
// on, and optionally a pop of the icon whenever a key flips (the like heart
// pops from 1.4 when liked and grows from 0.8 when unliked).

#include <QColor>
#include <QString>
#include <optional>

#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"
#include "ui/tip.h"  // the Tap members need the full type

namespace now_playing {

class CoverSeg : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 58;
    static constexpr int kHeight = 72;
    static constexpr double kIconSize = 24;
    static constexpr double kDotSize = 4;
    static constexpr double kDotTop = 54;
    static constexpr double kPressScale = 0.86;
    static constexpr double kPopOn = 1.4;
    static constexpr double kPopOff = 0.8;

    struct View {
        QString icon;
        QString tip;
        QColor color;
        bool dot = false;
        // When given, the icon pops each time it changes.
        std::optional<bool> bounceKey;
        bool operator==(const View&) const = default;
    };

    explicit CoverSeg(QWidget* parent = nullptr);

    void setView(const View& view);
    const View& view() const { return view_; }
    double dotScale() const { return dot_.value(); }
    // The icon's scale from the pop (1 at rest), without the press.
    double popScale() const { return pop_.value(); }
    QColor tile() const { return tile_.value(); }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;
    void showEvent(QShowEvent* event) override;

private:
    void startPop();

    View view_;
    bool built_ = false;
    bool popped_ = false;
    StateFill tile_;
    PressScale press_;
    motion::AnimatedValue<double> dot_;
    motion::AnimatedValue<double> pop_;
};

}  // namespace now_playing
