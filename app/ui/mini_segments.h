#pragma once

// The small segments of the player bar: the tile under every segment, the
// icon segments (collapse, shuffle, repeat, queue) and the transport
// segment. Their shadows reach outside them, so the bar paints those.

#include <QColor>
#include <QString>
#include <functional>

#include "ui/keyed_switcher.h"
#include "ui/motion.h"
#include "ui/press_scale.h"
#include "ui/state_fill.h"
#include "ui/tap.h"
#include "ui/tip.h"  // the Tap members need the full type

namespace shell {

inline constexpr double kSegHeight = 64;
inline constexpr double kIconPressScale = 0.86;

// The tile under a segment: a squircle, lighter while highlighted (theme::player_bar).
class Seg {
public:
    explicit Seg(QWidget* owner, bool highlighted = false);

    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    QColor color() const { return color_.value(); }
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    bool highlighted_;
    StateFill color_;
};

// A 52 px segment holding one icon and a dot under it that springs in while on.
class IconSeg : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 52;
    static constexpr double kIconSize = 24;
    static constexpr double kDotSize = 4;
    static constexpr double kDotTop = 46;

    IconSeg(QString icon, QWidget* parent = nullptr);

    // The label (its tip and accessible name), the icon's colour and the dot.
    void setState(const QString& label, const QColor& color, bool on);

    const QString& icon() const { return icon_; }
    QColor color() const { return color_; }
    bool on() const { return on_; }
    double dotScale() const { return dot_.value(); }
    const Seg& tile() const { return tile_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    QString icon_;
    QColor color_;
    bool on_ = false;
    bool built_ = false;
    Seg tile_;
    PressScale press_;
    motion::AnimatedValue<double> dot_;
};

// One button of the transport segment: 52 x 64, lighter while hovered; a
// new icon fades and grows in while the old one fades and shrinks out.
class TransportButton : public Tap {
    Q_OBJECT

public:
    static constexpr double kWidth = 52;

    TransportButton(QString icon, double iconSize, QWidget* parent = nullptr);

    void setIcon(const QString& icon);
    const QString& icon() const { return icon_; }
    QColor face() const { return face_.value(); }
    const motion::KeyedSwitcher& icons() const { return icons_; }

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void onStatesChanged() override;

private:
    motion::KeyedSwitcher::Painter iconPainter(const QString& icon) const;

    QString icon_;
    double iconSize_;
    StateFill face_;
    // Keyed by the icon's name.
    motion::KeyedSwitcher icons_;
    PressScale press_;
};

// Previous, play or pause, next: three buttons on one tile that is never
// highlighted as a whole.
class ControlsSeg : public QWidget {
    Q_OBJECT

public:
    static constexpr double kWidth = 3 * TransportButton::kWidth;

    ControlsSeg(std::function<void()> onPrev, std::function<void()> onPlay, std::function<void()> onNext,
                QWidget* parent = nullptr);

    void setPlaying(bool playing);
    TransportButton* prev() const { return prev_; }
    TransportButton* play() const { return play_; }
    TransportButton* next() const { return next_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TransportButton* prev_;
    TransportButton* play_;
    TransportButton* next_;
    bool playing_ = false;
    Seg tile_;
};

}  // namespace shell
