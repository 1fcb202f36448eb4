#pragma once

// The like toggle of the player bar: an outlined heart that turns into a
// filled red one, springing in from 1.45 when liked and from 0.8 when
// unliked; it shrinks to 0.85 while pressed.

#include <QColor>
#include <functional>

#include "ui/motion.h"
#include "ui/tap.h"
#include "ui/theme_player_tokens.h"
#include "ui/tip.h"  // the Tap members need the full type

class HeartButton : public Tap {
    Q_OBJECT

public:
    static constexpr double kLikedFrom = 1.45;
    static constexpr double kUnlikedFrom = 0.8;
    static constexpr double kPressScale = 0.85;

    HeartButton(bool liked, std::function<void()> onTap, double iconSize = 20, double boxSize = 32,
                QColor idle = theme::heart::idle, QWidget* parent = nullptr);

    // A change restarts the spring from the value's start scale.
    void setLiked(bool liked);
    bool liked() const { return liked_; }
    // The scale the heart is drawn at now (the spring times the press).
    double currentScale() const;
    // The icon name and colour drawn now.
    QString iconName() const;
    QColor iconColor() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;

private:
    void syncLabel();

    bool liked_;
    double iconSize_;
    double boxSize_;
    QColor idle_;
    motion::AnimatedValue<double> spring_;
};
