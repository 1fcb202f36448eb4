// What the machine itself adds to the "busy" figures of the stall benchmarks
// (the main thread's processor time within a gap of the loop): one thread
// does nothing but read the wall clock and its own processor clock, one
// read after the other, for the given seconds. Any gap between two reads is
// the machine's: on a virtual machine whose host takes the processor away,
// the time away may be counted as the thread's own processor time, so a
// "busy" gap of that size in another benchmark's run is no work of the
// program. Run it beside (or right after) the benchmark, under the same load.
// Usage: bench_machine_hiccups [seconds]   (default: 60)
#include <cstdio>
#include <ctime>

#include "bench_args.h"

namespace {

constexpr long long kReportedNs = 20'000'000;

long long nowNs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return (long long)now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv)
{
    const long seconds = bench::counts(argc, argv, "bench_machine_hiccups [seconds]   (default: 60)", {60}).front();
    const long long start = nowNs(CLOCK_MONOTONIC);
    long long lastWall = start;
    long long lastCpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
    long long worstBusy = 0;
    long long worstGap = 0;
    int reported = 0;
    for (;;) {
        const long long wall = nowNs(CLOCK_MONOTONIC);
        const long long cpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
        const long long gap = wall - lastWall;
        const long long busy = cpu - lastCpu;
        if (busy >= kReportedNs) {
            ++reported;
            std::printf("  at %6.1f s: %6.1f ms between two clock reads, %6.1f ms of it counted as processor time\n",
                        double(wall - start) / 1e9, double(gap) / 1e6, double(busy) / 1e6);
            std::fflush(stdout);
        }
        if (busy > worstBusy) {
            worstBusy = busy;
            worstGap = gap;
        }
        lastWall = wall;
        lastCpu = cpu;
        if (wall - start >= (long long)seconds * 1'000'000'000) break;
    }
    std::printf(
        "%ld s of clock reads: %d gaps of %.0f ms or more counted as processor time; the longest %.1f ms "
        "(%.1f ms between the reads)\n",
        seconds, reported, double(kReportedNs) / 1e6, double(worstBusy) / 1e6, double(worstGap) / 1e6);
    return 0;
}
