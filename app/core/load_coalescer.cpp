/*
 * Folds overlapping requests into successive runs of one job. A request joins the pending shared
 * result in next_ and starts the runAll loop if it is idle; the loop takes that result, runs the
 * job and settles it.
 */
#include "core/load_coalescer.h"

#include "core/async.h"
#include "core/lifetime.h"

namespace async {

LoadCoalescer::LoadCoalescer(QString logPrefix, Run run, Busy busy)
    : logPrefix_(std::move(logPrefix)), run_(std::move(run)), busy_(std::move(busy))
{}

LoadCoalescer::~LoadCoalescer()
{
    if (next_) std::exchange(next_, nullptr)->fail(std::make_exception_ptr(lifetime::Ended{}));
}

QCoro::Task<void> LoadCoalescer::request()
{
    if (!next_) next_ = std::make_shared<cache::SharedDone>();
    // Copied before the start, because runAll takes next_ away at once.
    const std::shared_ptr<cache::SharedDone> mine = next_;
    if (!running_) start(runAll(), logPrefix_);
    co_await cache::awaitShared(mine);
}

QCoro::Task<void> LoadCoalescer::runAll()
{
    const lifetime::Guard alive(this);
    running_ = true;
    if (busy_) busy_(true);
    while (true) {
        const std::shared_ptr<cache::SharedDone> request = std::exchange(next_, nullptr);
        std::exception_ptr error;
        try {
            QCoro::Task<void> run = run_();
            co_await std::move(run);
        } catch (...) {
            error = std::current_exception();
        }
        const bool last = !alive || !next_;
        // Cleared before the requests resume: one that asks again must find running_ false, or no
        // loop would take up its request.
        if (alive && last) {
            running_ = false;
            if (busy_) busy_(false);
        }
        // The requests resume here; one of them may ask for the next run.
        if (error)
            request->fail(error);
        else
            request->resolve({});
        if (last) co_return;
    }
}

}  // namespace async
