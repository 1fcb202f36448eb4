/*
 * Parks coroutines on QObject timers and resumes them from timerEvent or endAll. sleepFor awaits
 * an Awaiter, which files the coroutine's handle in waiting_ under the timer's id; whoever resumes
 * it first takes it out of that map, as the resumed code may call back into this object.
 */
#include "core/delays.h"

#include <QTimerEvent>
#include <utility>

namespace async {

class Delays::Awaiter {
public:
    Awaiter(Delays* delays, std::chrono::milliseconds delay) : delays_(delays), delay_(delay) {}
    bool await_ready() const noexcept { return delays_->ended_; }
    bool await_suspend(std::coroutine_handle<> waiter)
    {
        const int id = delays_->startTimer(delay_);
        // False resumes the coroutine at once.
        if (id == 0) return false;  // no timer to be had: no wait
        delays_->waiting_.emplace(id, waiter);
        return true;
    }
    void await_resume() const noexcept {}

private:
    Delays* delays_;
    std::chrono::milliseconds delay_;
};

Delays::~Delays() { endAll(); }

QCoro::Task<void> Delays::sleepFor(std::chrono::milliseconds delay) { co_await Awaiter(this, delay); }

void Delays::endAll()
{
    // Set before anything is resumed, so that a coroutine sleeping again does not park anew.
    ended_ = true;
    // A resumed coroutine may start or end other waits: take the list first.
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& [id, waiter] : waiting) {
        killTimer(id);
        waiter.resume();
    }
}

void Delays::timerEvent(QTimerEvent* event)
{
    const auto it = waiting_.find(event->timerId());
    if (it == waiting_.end()) return QObject::timerEvent(event);
    const std::coroutine_handle<> waiter = it->second;
    // Qt timers repeat until killed, so both steps come before the resume.
    waiting_.erase(it);
    killTimer(event->timerId());
    waiter.resume();
}

}  // namespace async
