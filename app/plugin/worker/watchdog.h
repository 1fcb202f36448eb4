#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plugin {

// Ends the worker process when one engine entry runs longer than its budget
// plus a grace period. The engine stops a script itself when its budget runs
// out, but only where it polls for that; a built-in that never polls (a
// catastrophic regular expression, a walk over a huge array-like object)
// would hold the worker for ever.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds budget, std::chrono::milliseconds grace);
    ~Watchdog();

    // Marks the start and the end of one entry (engine thread).
    void enter();
    void leave();

    // Marks one entry for its whole scope.
    class Entry {
    public:
        explicit Entry(Watchdog& dog) : dog_(dog) { dog_.enter(); }
        ~Entry() { dog_.leave(); }

    private:
        Watchdog& dog_;
    };

    // The text the watchdog writes to standard error before it ends the process.
    static constexpr char report[] = "did not respond";

private:
    void run();

    std::chrono::milliseconds limit_;
    std::atomic<std::int64_t> since_{0};  // steady-clock ms of the running entry's start; 0: none
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace plugin
