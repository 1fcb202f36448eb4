/*
 * Counts detached coroutines until they end, and lets drain() run a nested event loop until the
 * count falls to zero or time runs out.
 */
#include "core/shutdown_work.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include "core/errors.h"
#include "core/lifetime.h"

namespace shutdown_work {

namespace {

int running = 0;
QEventLoop* draining = nullptr;

QCoro::Task<void> counted(QCoro::Task<void> task, QString prefix)
{
    try {
        co_await std::move(task);
    } catch (const lifetime::Ended&) {
        // Its owner is gone: an ending, not a failure.
    } catch (...) {
        qWarning().noquote() << prefix + errorText(std::current_exception());
    }
    --running;
    if (running == 0 && draining) draining->quit();
}

}  // namespace

void hold(QCoro::Task<void>&& task, QString prefix)
{
    // Counted before the start, since a task that finishes without suspending already lowers the
    // count inside the call.
    ++running;
    counted(std::move(task), std::move(prefix));
}

int pending() { return running; }

bool drain(std::chrono::milliseconds bound)
{
    // With nothing running, no task would quit the loop and it would last the whole bound.
    if (running == 0) return true;
    QEventLoop loop;
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    QEventLoop* const outer = std::exchange(draining, &loop);
    loop.exec();
    draining = outer;
    return running == 0;
}

}  // namespace shutdown_work
