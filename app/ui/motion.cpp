/*
 * Computes easing and blending and delivers frames to the running animations. The first listener
 * of a window's ticker starts its frame source, a 16 ms timer or the manual clock's signal, and
 * the last one to leave stops it. Frames pass on the clock's time, so after a late frame an
 * animation skips ahead instead of running longer.
 */
#include "ui/motion.h"

namespace {

motion::Clock*& clockOverride()
{
    static motion::Clock* clock = nullptr;
    return clock;
}

}  // namespace

double SpringCurve::operator()(double t) const
{
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    const double zeta = 1.0 - std::clamp(bounce, 0.0, 0.9);
    constexpr double omega = 12.0;
    // Without bounce omegaD would be 0 and the formula below would divide by it. This critically
    // damped form has reached 1 - 13 * exp(-12), about 0.9999, when the fixed end value takes
    // over.
    if (zeta >= 1.0) return 1.0 - (1.0 + omega * t) * std::exp(-omega * t);
    const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    return 1.0 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
}

namespace motion {

Curve Curve::linear() { return Curve(); }
Curve Curve::easeOutCubic()
{
    return Curve([](double t) { return 1.0 - std::pow(1.0 - t, 3); });
}
Curve Curve::easeInCubic()
{
    return Curve([](double t) { return t * t * t; });
}
Curve Curve::easeInOut()
{
    return Curve([](double t) { return t < 0.5 ? 4 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3) / 2.0; });
}
Curve Curve::easeOutQuart()
{
    return Curve([](double t) { return 1.0 - std::pow(1.0 - t, 4); });
}

Clock::Clock() { elapsed_.start(); }

Clock& clock()
{
    if (clockOverride()) return *clockOverride();
    static Clock* real = new Clock;
    return *real;
}

void setClock(Clock* clock) { clockOverride() = clock; }

template <>
QColor lerp<QColor>(const QColor& a, const QColor& b, double t)
{
    // Overshooting curves pass t above 1: from 0.8 to 1.0, t = 1.1 gives 1.02, which is cut to 1.
    const auto mix = [t](float x, float y) { return std::clamp(double(x) + (double(y) - double(x)) * t, 0.0, 1.0); };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())), float(mix(a.alphaF(), b.alphaF())));
}

template <>
QRectF lerp<QRectF>(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(lerp(a.topLeft(), b.topLeft(), t), lerp(a.bottomRight(), b.bottomRight(), t));
}

Ticker::Ticker(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("motion_ticker"));
    timer_.setInterval(kFrameMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Ticker::frame);
}

Ticker* Ticker::of(QWidget* widget)
{
    QWidget* window = widget->window();
    if (auto* ticker = window->findChild<Ticker*>(QStringLiteral("motion_ticker"), Qt::FindDirectChildrenOnly))
        return ticker;
    return new Ticker(window);
}

int Ticker::listen(Listener listener)
{
    // Ids start at 1 because AnimatedValue takes 0 to mean that it is not listening.
    const int id = nextId_++;
    listeners_.insert(id, std::move(listener));
    updateRunning();
    return id;
}

void Ticker::unlisten(int id)
{
    listeners_.remove(id);
    updateRunning();
}

void Ticker::updateRunning()
{
    Clock& source = clock();
    const bool wanted = !listeners_.isEmpty();
    // A clock swapped by setClock is noticed here, at the next listen or unlisten, not at the swap
    // itself.
    if (source.isManual()) {
        timer_.stop();
        if (wanted && !manual_) manual_ = connect(&source, &Clock::advanced, this, &Ticker::frame);
        if (!wanted && manual_) {
            disconnect(manual_);
            manual_ = {};
        }
        return;
    }
    if (manual_) {
        disconnect(manual_);
        manual_ = {};
    }
    // Starting an active timer again would put off its next frame whenever an animation joins.
    if (wanted && !timer_.isActive()) timer_.start();
    if (!wanted) timer_.stop();
}

void Ticker::frame()
{
    const qint64 now = clock().nowMs();
    // A listener may stop itself or others while it runs.
    const QList<int> ids = listeners_.keys();
    for (int id : ids) {
        auto it = listeners_.constFind(id);
        if (it == listeners_.constEnd()) continue;
        // Runs a copy, as AnimatedValue::step unlistens on its last frame and would otherwise
        // destroy the function it is called from.
        Listener listener = it.value();
        listener(now);
    }
}

}  // namespace motion
