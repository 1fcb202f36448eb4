#pragma once

// The entrance of list items and page parts: the child waits its delay, then
// rises by dy and fades in (theme::rise). Whether it animates is decided once,
// when it is first shown: inside a scroll area only while the area rests at
// its start, so items that appear while the user scrolls or reads further
// down are there at once. Painted lists use the same decision and frames.

#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/motion.h"

class QAbstractScrollArea;

namespace fade_in {

// The nearest scroll area whose content holds the widget, or null.
QAbstractScrollArea* scrollAreaOf(const QWidget* widget);

// Whether an item that appears now inside the widget's surroundings animates.
bool shouldAnimate(const QWidget* widget);

// How an item is drawn `elapsedMs` after it started: its opacity and how far
// below its place it stands.
struct Frame {
    double opacity = 1;
    double dy = 0;
};
Frame frameAt(double elapsedMs, int delayMs, double dy);

}  // namespace fade_in

// Draws its widget with an opacity, moved down by an offset.
class RiseEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    explicit RiseEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    void setFrame(fade_in::Frame frame);
    fade_in::Frame frame() const { return frame_; }
    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    fade_in::Frame frame_{0, 0};
};

class FadeIn : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDy = 12;

    // Takes the child into itself; the FadeIn is as large as the child wants.
    FadeIn(QWidget* child, int delayMs, double dy = kDy, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    int delayMs() const { return delayMs_; }
    // Whether it animates; none until first shown.
    std::optional<bool> animates() const { return animates_; }
    // The frame shown now (opacity 1 and no offset when it does not animate or has finished).
    fade_in::Frame frame() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void apply();

    QPointer<QWidget> child_;
    int delayMs_;
    double dy_;
    std::optional<bool> animates_;
    motion::AnimatedValue<double> t_;
};
