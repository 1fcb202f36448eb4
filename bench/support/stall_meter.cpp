#include "support/stall_meter.h"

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

double StallMeter::longestMs()
{
    tick();
    return double(longest_) / 1e6;
}

double StallMeter::busyInLongestMs()
{
    tick();
    return double(busyInLongest_) / 1e6;
}

double StallMeter::longestBusyMs()
{
    tick();
    return double(longestBusy_) / 1e6;
}

double StallMeter::busyTotalMs()
{
    tick();
    return double(cpuLast_ - cpuStart_) / 1e6;
}

void StallMeter::tick()
{
    const qint64 now = clock_.nsecsElapsed();
    const qint64 cpu = threadCpuNanoseconds();
    if (now - last_ > longest_) {
        longest_ = now - last_;
        busyInLongest_ = cpu - cpuLast_;
    }
    longestBusy_ = std::max(longestBusy_, cpu - cpuLast_);
    last_ = now;
    cpuLast_ = cpu;
}

}  // namespace bench
