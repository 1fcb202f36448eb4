#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

// Runs the event loop until a task ends and returns its result or rethrows
// its exception (QCoro::waitFor would wait forever on a task that throws).
template <typename T>
T waitTask(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::optional<T> result;
    [](QCoro::Task<T> running, std::optional<T>* result, std::exception_ptr* failure, bool* done,
       QEventLoop* loop) -> QCoro::Task<void> {
        try {
            result->emplace(co_await std::move(running));
        } catch (...) {
            *failure = std::current_exception();
        }
        *done = true;
        loop->quit();
    }(std::move(task), &result, &failure, &done, &loop);
    if (!done) loop.exec();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

inline void waitTask(QCoro::Task<void>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    [](QCoro::Task<void> running, std::exception_ptr* failure, bool* done, QEventLoop* loop) -> QCoro::Task<void> {
        try {
            co_await std::move(running);
        } catch (...) {
            *failure = std::current_exception();
        }
        *done = true;
        loop->quit();
    }(std::move(task), &failure, &done, &loop);
    if (!done) loop.exec();
    if (failure) std::rethrow_exception(failure);
}

template <typename T>
T waitTask(QCoro::Task<T>& task)
{
    return waitTask(std::move(task));
}
