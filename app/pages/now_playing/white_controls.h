#pragma once

// The white transport block of the now-playing bar: previous, play or pause
// and next as dark icons on one white tile. Each button darkens while
// hovered; a new icon fades and grows in while the old one fades and shrinks
// out.

#include <QString>
#include <functional>

#include "ui/keyed_switcher.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"
#include "ui/tip.h"  // the Tap members need the full type

class AppState;
class StateBinding;

namespace now_playing {

class WhiteButton : public Tap {
    Q_OBJECT

public:
    static constexpr int kWidth = 58;
    static constexpr int kHeight = 72;

    WhiteButton(QString icon, double iconSize, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    const QString& icon() const { return icon_; }
    double iconSize() const { return iconSize_; }
    QColor face() const { return face_.value(); }
    const motion::KeyedSwitcher& icons() const { return icons_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString icon_;
    double iconSize_;
    StateFill face_;
    motion::KeyedSwitcher icons_;
    PressScale press_;
};

class WhiteControls : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 3 * WhiteButton::kWidth;
    static constexpr int kHeight = WhiteButton::kHeight;

    explicit WhiteControls(AppState& app, QWidget* parent = nullptr);

    WhiteButton* prev() const { return prev_; }
    WhiteButton* play() const { return play_; }
    WhiteButton* next() const { return next_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppState& app_;
    WhiteButton* prev_;
    WhiteButton* play_;
    WhiteButton* next_;
    StateBinding* binding_;
};

}  // namespace now_playing
