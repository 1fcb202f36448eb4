/*
 * Waits by one of two routes chosen at start(), the QTimer or the manual clock's advanced signal,
 * and both call stop() before emitting timeout(), so a slot may start the next wait.
 */
#include "ui/clock_timer.h"

#include "ui/motion.h"

namespace motion {

ClockTimer::ClockTimer(QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        stop();
        emit timeout();
    });
}

void ClockTimer::start(qint64 ms)
{
    stop();
    Clock& source = clock();
    if (ms <= 0 || !source.isManual()) {
        timer_.start(int(std::max<qint64>(0, ms)));
        return;
    }
    due_ = source.nowMs() + ms;
    manual_ = connect(&source, &Clock::advanced, this, &ClockTimer::check);
}

void ClockTimer::stop()
{
    timer_.stop();
    if (manual_) disconnect(manual_);
    manual_ = {};
}

bool ClockTimer::isActive() const { return timer_.isActive() || bool(manual_); }

void ClockTimer::check()
{
    // Started at 100 for 50 ms, the wait sits through 149 and ends at 150.
    if (clock().nowMs() < due_) return;
    stop();
    emit timeout();
}

}  // namespace motion
