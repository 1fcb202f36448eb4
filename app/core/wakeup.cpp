/*
 * Parks one coroutine handle and resumes it through the event loop, on notify() or on the
 * time-out, whichever comes first. Both end in resumeSoon(), which takes the handle away, so the
 * later one finds nothing to resume.
 */
#include "core/wakeup.h"

#include <algorithm>

namespace cache {

Wakeup::Wakeup()
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { resumeSoon(false); });
}

void Wakeup::notify()
{
    if (!waiter_) {
        pending_ = true;
        return;
    }
    resumeSoon(true);
}

void Wakeup::resumeSoon(bool notified)
{
    if (!waiter_) return;
    timer_.stop();
    notified_ = notified;
    // Emptied before the queued call runs, so a notify() in between sets pending_ for the next
    // wait.
    const std::coroutine_handle<> waiter = std::exchange(waiter_, {});
    QMetaObject::invokeMethod(
        &timer_, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool Wakeup::Awaiter::await_ready() noexcept
{
    if (!wakeup_->pending_) return false;
    wakeup_->pending_ = false;
    wakeup_->notified_ = true;
    return true;
}

void Wakeup::Awaiter::await_suspend(std::coroutine_handle<> waiter)
{
    wakeup_->waiter_ = waiter;
    wakeup_->timer_.start(std::max(timeout_, std::chrono::milliseconds(0)));
}

}  // namespace cache
