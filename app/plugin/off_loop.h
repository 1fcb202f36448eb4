#pragma once

#include <QFuture>
#include <QtConcurrent>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace plugin {

// The result of blocking work done off the main loop, or what it threw. The
// value is held by pointer: awaiting a future copies its result, and a copy
// of a large value (a result of many tracks) would cost the main loop what
// the work saved it.
template <typename T>
struct WorkOutcome {
    std::shared_ptr<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
    std::exception_ptr error;

    // The value, or the work's exception rethrown on the awaiting side.
    T take()
    {
        if (error) std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>) return std::move(*value);
    }
};

// Runs blocking work on a thread pool (the global one unless given):
// `(co_await offMainLoop(f)).take()`. The work must not read thread-local
// state of the main loop (the current message table is one). Not a coroutine
// itself, so it may take a lambda (docs/coroutines.md).
template <typename F>
QFuture<WorkOutcome<std::invoke_result_t<F&>>> offMainLoop(F work, QThreadPool* pool = QThreadPool::globalInstance())
{
    using T = std::invoke_result_t<F&>;
    return QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        WorkOutcome<T> outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                outcome.value = std::make_shared<std::monostate>();
            } else {
                outcome.value = std::make_shared<T>(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

}  // namespace plugin
