#pragma once

#include <QTimer>
#include <chrono>
#include <coroutine>

namespace cache {

// Lets one coroutine sleep until something it watches happens or a time-out
// passes: connect the watched signals to notify() with context() as the
// receiver (the connections end with the Wakeup), then `co_await wait(t)`.
// A notify() while nobody waits is kept for the next wait, so nothing is
// missed between two waits. The coroutine is resumed from the event loop,
// never from inside the signal that woke it.
class Wakeup {
public:
    Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    QObject* context() { return &timer_; }
    void notify();

    class Awaiter {
    public:
        Awaiter(Wakeup* wakeup, std::chrono::milliseconds timeout) : wakeup_(wakeup), timeout_(timeout) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        // True when notified, false when the time-out passed first.
        bool await_resume() const noexcept { return wakeup_->notified_; }

    private:
        Wakeup* wakeup_;
        std::chrono::milliseconds timeout_;
    };
    Awaiter wait(std::chrono::milliseconds timeout) { return Awaiter(this, timeout); }

private:
    void resumeSoon(bool notified);

    QTimer timer_;
    std::coroutine_handle<> waiter_;
    bool pending_ = false;
    bool notified_ = false;
};

}  // namespace cache
