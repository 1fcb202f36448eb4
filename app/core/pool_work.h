#pragma once

#include <QCoreApplication>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

namespace async {

// Runs `work` on the global pool and hands its result to `deliver` on the
// main loop. `deliver` runs even when whoever asked is gone or has asked for
// something else since, so it checks that itself (a QPointer to the asker and
// the job it is waiting for). Both must be copyable; the result crosses by
// shared pointer, never copied.
template <typename Work, typename Deliver>
void workThenDeliver(Work work, Deliver deliver)
{
    QThreadPool::globalInstance()->start([work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver, result]() mutable { deliver(std::move(*result)); },
            Qt::QueuedConnection);
    });
}

}  // namespace async
