#pragma once

#include <QCoroFuture>
#include <QFuture>

namespace async {

// The result of a future, moved out of it. Awaiting a QFuture directly hands
// back a copy and leaves the result in the future's store until the watcher
// that waited for it is deleted, on a later turn of the main loop: a large
// value (a whole library) whose other owners are gone by then would be freed
// there, on the main thread.
template <typename T>
QCoro::Task<T> takeResult(QFuture<T> future)
{
    {
        // Only the wait: this copy goes at once and the store keeps the result.
        const T waited = co_await future;
    }
    co_return future.takeResult();
}

}  // namespace async
