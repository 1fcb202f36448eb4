#pragma once

#include <QCoroTask>
#include <exception>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace cache {

// The outcome of one piece of work that any number of coroutines may await:
// each of them gets the same value or the same error. Hold it by shared_ptr
// and await it with `co_await awaitShared(result)`.
template <typename T>
class SharedResult {
public:
    bool isDone() const { return done_; }

    void resolve(T value)
    {
        if (done_) return;
        value_ = std::move(value);
        finish();
    }

    void fail(std::exception_ptr error)
    {
        if (done_) return;
        error_ = std::move(error);
        finish();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<SharedResult> result) : result_(std::move(result)) {}
        bool await_ready() const noexcept { return result_->done_; }
        void await_suspend(std::coroutine_handle<> waiter) { result_->waiters_.push_back(waiter); }
        T await_resume() const
        {
            if (result_->error_) std::rethrow_exception(result_->error_);
            return result_->value_;
        }

    private:
        std::shared_ptr<SharedResult> result_;
    };

private:
    void finish()
    {
        done_ = true;
        // Waiters may start new work that awaits other results; take the list first.
        const auto waiters = std::exchange(waiters_, {});
        for (auto waiter : waiters) waiter.resume();
    }

    bool done_ = false;
    T value_{};
    std::exception_ptr error_;
    std::vector<std::coroutine_handle<>> waiters_;
};

template <typename T>
typename SharedResult<T>::Awaiter awaitShared(std::shared_ptr<SharedResult<T>> result)
{
    return typename SharedResult<T>::Awaiter(std::move(result));
}

// A shared completion without a value.
using SharedDone = SharedResult<std::monostate>;

}  // namespace cache
