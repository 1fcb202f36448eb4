/*
 * Measures how long the event loop goes without a turn by comparing two clocks at each timer tick:
 * elapsed time and the calling thread's processor time. Each tick closes one gap and updates the
 * maxima; reading a figure closes the last gap and freezes them. The meter has to be built, ticked
 * and read on one thread, since the processor clock belongs to the caller.
 */
#include "support/stall_meter.h"

#include <QCoreApplication>
#include <algorithm>
#include <ctime>

namespace bench {

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

StallMeter::StallMeter()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
    timer_.start();
}

void StallMeter::stop()
{
    if (stopped_) return;
    // The last tick counts the time since the timer last fired; a stall still under way would
    // otherwise be missed.
    tick();
    timer_.stop();
    stopped_ = true;
}

double StallMeter::longestMs()
{
    stop();
    return double(longest_) / 1e6;
}

double StallMeter::busyInLongestMs()
{
    stop();
    return double(busyInLongest_) / 1e6;
}

double StallMeter::longestBusyMs()
{
    stop();
    return double(longestBusy_) / 1e6;
}

double StallMeter::busyTotalMs()
{
    stop();
    return double(cpuLast_ - cpuStart_) / 1e6;
}

void StallMeter::tick()
{
    const qint64 cpu = threadCpuNanoseconds();
    const qint64 now = clock_.nsecsElapsed();
    // The two clocks are read a moment apart: a thread's processor time
    // within a gap is never more than the gap.
    const qint64 gap = now - last_;
    const qint64 busy = std::min(cpu - cpuLast_, gap);
    if (gap > longest_) {
        longest_ = gap;
        busyInLongest_ = busy;
    }
    // Kept apart from busyInLongest_, because the busiest gap need not be the longest: a 30 ms gap
    // with 5 ms of work loses here to a 12 ms gap with 11.
    longestBusy_ = std::max(longestBusy_, busy);
    last_ = now;
    cpuLast_ = cpu;
}

StepFigures measureStep(const std::function<void()>& start, const std::function<bool()>& done, int afterMs, int limitMs)
{
    StepFigures figures;
    QElapsedTimer clock;
    clock.start();
    // Built before start() runs, so the work start() does without returning to the loop falls into
    // the first gap.
    StallMeter stalls;
    start();
    QElapsedTimer limit;
    // Started after start() returns: its own duration counts towards shownMs but not towards
    // limitMs.
    limit.start();
    while (limit.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (figures.shownMs < 0 && done()) {
            figures.shownMs = double(clock.nsecsElapsed()) / 1e6;
            // The same timer now measures afterMs. The loop's condition still applies, so an
            // afterMs above limitMs is cut to limitMs.
            limit.restart();
        }
        if (figures.shownMs >= 0 && limit.elapsed() >= afterMs) break;
    }
    figures.stallMs = stalls.longestMs();
    figures.busyMs = stalls.longestBusyMs();
    return figures;
}

}  // namespace bench
