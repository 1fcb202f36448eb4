/*
 * Ends the process from a second thread once a single engine entry outlasts budget plus grace. The
 * engine thread only stores a start time, or 0, in an atomic, so marking an entry takes no lock.
 * The mutex guards just the stop flag, which the destructor sets before it joins the thread.
 */
#include "plugin/worker/watchdog.h"

#include <cstdio>
#include <unistd.h>

#include "plugin/descendants.h"
#include "plugin/worker_protocol.h"

namespace plugin {

namespace {
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Watchdog::Watchdog(std::chrono::milliseconds budget, std::chrono::milliseconds grace)
    : limit_(budget + grace), thread_([this] { run(); })
{}

Watchdog::~Watchdog()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Watchdog::enter() { since_.store(nowMs(), std::memory_order_release); }

void Watchdog::leave() { since_.store(0, std::memory_order_release); }

void Watchdog::run()
{
    // A twentieth of the limit, at least 20 ms: a limit of 10 s is checked every 500 ms.
    const auto tick = std::max(std::chrono::milliseconds(20), limit_ / 20);
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, tick, [this] { return stop_; })) {
        const std::int64_t since = since_.load(std::memory_order_acquire);
        if (since == 0 || nowMs() - since <= limit_.count()) continue;
        // The engine thread is stuck inside the engine: nothing on it can be
        // trusted to run again. Say so and end at once.
        std::fprintf(stderr, "%s (%lld ms in one entry)\n", report, static_cast<long long>(nowMs() - since));
        std::fflush(stderr);
        descendants::end(::getpid());
        ::_exit(worker_exit::unresponsive);
    }
}

}  // namespace plugin
