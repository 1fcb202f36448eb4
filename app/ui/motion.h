#pragma once

// Animation machinery every control uses: easing curves (the spring among
// them), a clock that tests can step by hand, one ticker per window that
// runs only while an animation listens, and AnimatedValue, a value that moves
// towards its target on the ticker and asks its owner to repaint.

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

// The design's spring easing: 0 and 1 at the ends, overshooting 1 in between
// for a bounce above 0. The bounce is clamped to 0..0.9.
struct SpringCurve {
    double bounce = 0.0;
    double operator()(double t) const;
};

namespace motion {

// An easing curve: progress 0..1 to eased progress (may leave 0..1).
class Curve {
public:
    Curve() : f_([](double t) { return t; }) {}
    Curve(SpringCurve spring) : f_(spring) {}
    explicit Curve(std::function<double(double)> f) : f_(std::move(f)) {}

    static Curve linear();
    static Curve easeOutCubic();
    static Curve easeInCubic();
    static Curve easeInOut();
    static Curve easeOutQuart();

    double operator()(double t) const { return f_(t); }

private:
    std::function<double(double)> f_;
};

// The time animations read, in milliseconds. The real clock runs on its own;
// a manual clock moves only when a test advances it, and every ticker then
// draws a frame.
class Clock : public QObject {
    Q_OBJECT

public:
    Clock();
    virtual qint64 nowMs() const { return elapsed_.elapsed(); }
    virtual bool isManual() const { return false; }

signals:
    // A manual clock moved.
    void advanced();

private:
    QElapsedTimer elapsed_;
};

class ManualClock : public Clock {
    Q_OBJECT

public:
    qint64 nowMs() const override { return now_; }
    bool isManual() const override { return true; }
    void advance(qint64 ms)
    {
        now_ += ms;
        emit advanced();
    }

private:
    qint64 now_ = 0;
};

// The process-wide clock of the animations.
Clock& clock();
// Puts a clock in place (tests); null restores the real one. The caller keeps
// ownership and restores before the clock goes.
void setClock(Clock* clock);

// The frame source of one window: while at least one animation listens it
// calls every listener about 60 times a second (or once per step of a manual
// clock) with the clock's time.
class Ticker : public QObject {
    Q_OBJECT

public:
    static constexpr int kFrameMs = 16;
    using Listener = std::function<void(qint64 nowMs)>;

    // The ticker of the widget's window, made on first use.
    static Ticker* of(QWidget* widget);

    int listen(Listener listener);
    void unlisten(int id);
    bool active() const { return !listeners_.isEmpty(); }
    int listenerCount() const { return int(listeners_.size()); }

private:
    explicit Ticker(QObject* parent);
    void frame();
    void updateRunning();

    QHash<int, Listener> listeners_;
    int nextId_ = 1;
    QTimer timer_;
    QMetaObject::Connection manual_;
};

template <typename T>
T lerp(const T& a, const T& b, double t)
{
    return a + (b - a) * t;
}
template <>
QColor lerp<QColor>(const QColor& a, const QColor& b, double t);
template <>
QRectF lerp<QRectF>(const QRectF& a, const QRectF& b, double t);

// A value that animates towards a target on its owner's window ticker and
// calls its change callback (by default the owner's update()) on every step.
// Retargeting starts from the current value.
template <typename T>
class AnimatedValue {
public:
    using Changed = std::function<void()>;

    AnimatedValue(QWidget* owner, T value, Changed onChange = {})
        : owner_(owner), value_(value), from_(value), target_(value), onChange_(std::move(onChange))
    {}
    ~AnimatedValue() { stopListening(); }
    AnimatedValue(const AnimatedValue&) = delete;
    AnimatedValue& operator=(const AnimatedValue&) = delete;

    const T& value() const { return value_; }
    const T& target() const { return target_; }
    bool running() const { return listenId_ != 0; }

    // Jumps to the value at once.
    void set(const T& value)
    {
        stopListening();
        from_ = target_ = value;
        setValue(value);
    }

    // Moves to the target over the duration along the curve. A running
    // animation to the same target keeps going.
    void animateTo(const T& target, int durationMs, Curve curve = Curve::easeOutCubic())
    {
        if (running() && target == target_) return;
        if (!running() && target == value_) {
            target_ = from_ = target;
            return;
        }
        if (durationMs <= 0) {
            set(target);
            return;
        }
        from_ = value_;
        target_ = target;
        curve_ = std::move(curve);
        durationMs_ = durationMs;
        startMs_ = clock().nowMs();
        if (!running() && owner_) {
            ticker_ = Ticker::of(owner_);
            listenId_ = ticker_->listen([this](qint64 now) { step(now); });
        }
    }

    // Advances to the given clock time (the ticker calls this).
    void step(qint64 nowMs)
    {
        const double t = std::clamp(double(nowMs - startMs_) / durationMs_, 0.0, 1.0);
        if (t >= 1.0) {
            stopListening();
            setValue(target_);
            return;
        }
        setValue(lerp(from_, target_, curve_(t)));
    }

private:
    void setValue(const T& value)
    {
        value_ = value;
        if (onChange_)
            onChange_();
        else if (owner_)
            owner_->update();
    }
    void stopListening()
    {
        if (listenId_ && ticker_) ticker_->unlisten(listenId_);
        listenId_ = 0;
    }

    QPointer<QWidget> owner_;
    QPointer<Ticker> ticker_;
    T value_;
    T from_;
    T target_;
    Changed onChange_;
    Curve curve_;
    int durationMs_ = 0;
    qint64 startMs_ = 0;
    int listenId_ = 0;
};

}  // namespace motion
