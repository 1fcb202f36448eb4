#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <type_traits>
#include <variant>

// How long waitTask lets a task run. Far longer than any task of the suite
// takes on a loaded machine, far shorter than the CTest time-out.
inline constexpr std::chrono::milliseconds kTaskTimeout = std::chrono::seconds(30);

// Thrown by waitTask when the task has not ended in time. QtTest reports the
// failure at the caller's line and then stops the program: the hung task
// still refers to the test function's objects, so the run cannot go on.
struct TaskTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace task_wait_detail {

// Shared with the waiting coroutine, so a task that ends after the time-out
// writes into live memory.
template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::exception_ptr failure;
    std::optional<Value> result;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> running, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(running);
            outcome->result.emplace();
        } else {
            outcome->result.emplace(co_await std::move(running));
        }
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop) outcome->loop->quit();
}

}  // namespace task_wait_detail

// Runs the event loop until a task ends and returns its result or rethrows
// its exception (QCoro::waitFor would wait forever on a task that throws).
// A task that does not end within `timeout` fails the test (see TaskTimedOut).
template <typename T>
T waitTask(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = kTaskTimeout,
           std::source_location where = std::source_location::current())
{
    auto outcome = std::make_shared<task_wait_detail::Outcome<T>>();
    task_wait_detail::settle<T>(std::move(task), outcome);
    if (!outcome->done) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(timeout);
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done) {
        const QByteArray message =
            QByteArrayLiteral("waitTask: the task did not end within ") + QByteArray::number(timeout.count()) + " ms";
        QTest::qFail(message.constData(), where.file_name(), int(where.line()));
        throw TaskTimedOut(message.toStdString());
    }
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->result);
}

template <typename T>
T waitTask(QCoro::Task<T>& task, std::chrono::milliseconds timeout = kTaskTimeout,
           std::source_location where = std::source_location::current())
{
    return waitTask(std::move(task), timeout, where);
}
