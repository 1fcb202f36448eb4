#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace bench {

// The main thread's processor time so far, in nanoseconds.
qint64 threadCpuNanoseconds();

// The longest time between two turns of the main loop while it runs: a 1 ms
// timer notes when it fires. On a busy machine the wall-clock gap also holds
// the time the thread waited for a processor; the processor time the main
// thread used between two ticks is the work that held the loop up.
//
// The measure ends at stop() or at the first figure read, whichever comes
// first: every figure then describes the same stretch of time, and the work
// of reading and printing them (a heap trim, say) is not measured.
class StallMeter {
public:
    StallMeter();

    void stop();

    // Milliseconds: the longest gap, the main thread's processor time within
    // that gap, the most processor time within any gap, and all of it from
    // the start of the meter to its stop.
    double longestMs();
    double busyInLongestMs();
    double longestBusyMs();
    double busyTotalMs();

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    qint64 busyInLongest_ = 0;
    qint64 cpuStart_ = threadCpuNanoseconds();
    qint64 cpuLast_ = cpuStart_;
    qint64 longestBusy_ = 0;
    bool stopped_ = false;
};

// What a step cost the main loop: its longest stall, the most processor time
// the main thread spent in one gap, and when the step was seen done (-1: it
// never was).
struct StepFigures {
    double stallMs = 0;
    double busyMs = 0;
    double shownMs = -1;
};

// Runs the event loop from `start` until `done` holds and `afterMs` more
// milliseconds (at most `limitMs` waiting for `done`), measuring the longest
// stall of the loop meanwhile.
StepFigures measureStep(const std::function<void()>& start, const std::function<bool()>& done, int afterMs,
                        int limitMs);

}  // namespace bench
