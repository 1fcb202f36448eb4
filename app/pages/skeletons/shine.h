#pragma once

// The moving highlight of the loading placeholders: a faint band that sweeps
// from left to right over the painted bones, lighting only where a bone is
// (the gradient masked by the bones' coverage in an offscreen layer), once
// every sweep period on the animation clock.

#include <QObject>
#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <functional>

#include "ui/kept_layers.h"

namespace motion {
class Ticker;
}

namespace skeleton {

// The sweep's progress: 0..1 over one period, then again from 0. It moves on
// its owner's window ticker only while the owner is shown; hidden, it holds
// its place and nothing ticks for it.
class ShineController : public QObject {
    Q_OBJECT

public:
    explicit ShineController(QWidget* owner);
    ~ShineController() override;

    double value() const;
    bool running() const { return listenId_ != 0; }

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void stop();

    QPointer<QWidget> owner_;
    QPointer<motion::Ticker> ticker_;
    int listenId_ = 0;
    // Clock time at the sweep's origin while running; the time into the
    // sweep at the last frame.
    qint64 originMs_ = 0;
    qint64 elapsedMs_ = 0;
};

// The band's place: its shift as a share of the painted width.
struct Slide {
    double shift = 0;

    // Where the band is at a controller value: eased, from its centre at
    // -20 % of the width to +120 %.
    static Slide at(double value);
    QTransform transform(const QRectF& bounds) const;
};

// Paints its child (the bones) and the band over it. Without a controller of
// its own to follow it runs one.
class Shine : public QWidget {
    Q_OBJECT

public:
    // Paints the bones in the widget's coordinates from the top down to the
    // size's height (what a paint has reached so far) at the widget's width.
    using ChildPainter = std::function<void(QPainter& painter, const QSizeF& size)>;

    explicit Shine(ChildPainter child, ShineController* follow = nullptr, QWidget* parent = nullptr);

    ShineController* controller() const { return controller_; }
    Slide slide() const;
    // Paints the bones anew on the next frame (they are kept between frames).
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintBones(const QSize& pixels, qreal ratio);
    void dropBones();

    ChildPainter child_;
    QPointer<ShineController> controller_;
    // The bones, painted once per size down to bonesReach_ (px from the
    // top), and where they are.
    kept_layers::Loan bones_;
    kept_layers::Loan cover_;
    int bonesReach_ = 0;
    // The band of the last frame's size, kept: made anew for every frame,
    // its memory would be fresh, and slow to fill, each time.
    kept_layers::Loan band_;
};

}  // namespace skeleton
