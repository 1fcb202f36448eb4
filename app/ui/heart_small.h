#pragma once

// The small like toggle of track rows: a 28 px box with a 16 px heart, filled
// rose when liked, outlined otherwise (the primary text colour under the
// pointer, else the idle colour). The heart pops in when it is first shown
// and whenever the like changes: from 1.4 when liked, from 0.8 when not, on a
// spring; it shrinks to 0.85 while pressed. HeartSmall is the widget; rows of
// the painted list draw the same face with heart_small::paint and keep a
// HeartPop of their own.

#include <QColor>
#include <QRectF>
#include <functional>
#include <optional>

#include "ui/motion.h"
#include "ui/tap.h"
#include "ui/tip.h"  // the Tap members need the full type

class AppLocalizations;

namespace heart_small {

inline constexpr double kBox = 28;
inline constexpr double kIcon = 16;
inline constexpr double kLikedFrom = 1.4;
inline constexpr double kUnlikedFrom = 0.8;
inline constexpr double kPressScale = 0.85;

QString iconName(bool liked);
QColor iconColor(bool liked, bool hovered, std::optional<QColor> idle);
// The tooltip and accessibility label: what a tap does.
QString label(const AppLocalizations& l10n, bool liked);
// Draws the heart centred in the box at the scale.
void paint(QPainter& painter, const QRectF& box, bool liked, bool hovered, double scale,
           std::optional<QColor> idle = std::nullopt);

}  // namespace heart_small

// The pop of one heart. Changes reach the owner through onChange (else the
// owner repaints).
class HeartPop {
public:
    explicit HeartPop(QWidget* owner, std::function<void()> onChange = {});

    // Springs from the start scale of the state back to 1.
    void start(bool liked);
    double scale() const { return spring_.value(); }
    bool running() const { return spring_.running(); }

private:
    motion::AnimatedValue<double> spring_;
};

class HeartSmall : public Tap {
    Q_OBJECT

public:
    HeartSmall(bool liked, std::function<void()> action, std::optional<QColor> idle = std::nullopt,
               QWidget* parent = nullptr);

    // A change pops the heart.
    void setLiked(bool liked);
    bool liked() const { return liked_; }
    // The scale the heart is drawn at now (the pop times the press).
    double currentScale() const;
    QColor iconColor() const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& rect, bool hovered, bool pressed) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncLabel();

    bool liked_;
    std::optional<QColor> idle_;
    bool shown_ = false;
    HeartPop pop_;
};
