#include "pages/coverflow/strip_workers.h"

#include <algorithm>

namespace coverflow {

namespace {

// The runs of strips under way.
std::atomic<int> stripRuns{0};

// Counts a run of strips while it lives.
class StripsRunning {
public:
    StripsRunning() { stripRuns.fetch_add(1); }
    ~StripsRunning()
    {
        if (stripRuns.fetch_sub(1) == 1) stripRuns.notify_all();
    }
    StripsRunning(const StripsRunning&) = delete;
    StripsRunning& operator=(const StripsRunning&) = delete;
};

}  // namespace

void waitWhileStripsRun()
{
    for (int running = stripRuns.load(); running != 0; running = stripRuns.load()) stripRuns.wait(running);
}

struct StripWorkers::Run {
    Run(int count, const std::function<void(int)>& work) : count(count), work(work) {}
    const int count;
    // Only read by a thread that took a strip, which the caller waits for.
    const std::function<void(int)>& work;
    std::atomic<int> next{0};
    std::atomic<int> finished{0};

    void takeStrips()
    {
        for (int strip = next.fetch_add(1); strip < count; strip = next.fetch_add(1)) {
            work(strip);
            if (finished.fetch_add(1) + 1 == count) finished.notify_all();
        }
    }
};

StripWorkers::StripWorkers(int helpers)
{
    // Kept alive between frames: starting a thread costs more than a strip.
    const int count = std::max(0, helpers);
    helpers_.reserve(size_t(count));
    for (int i = 0; i < count; ++i) helpers_.emplace_back([this] { helperLoop(); });
}

StripWorkers::~StripWorkers()
{
    ending_.store(true);
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

std::shared_ptr<StripWorkers::Run> StripWorkers::currentRun()
{
    const std::lock_guard lock(runLock_);
    return run_;
}

void StripWorkers::helperLoop()
{
    unsigned seen = generation_.load();
    // The end is looked for before sleeping: a helper that starts only after
    // the last bump would otherwise wait for one more.
    while (!ending_.load()) {
        // Asleep until the next run (or the end): no wake-ups between frames.
        generation_.wait(seen);
        seen = generation_.load();
        if (ending_.load()) return;
        // A helper that wakes after its run ended finds no strip left.
        if (const std::shared_ptr<Run> run = currentRun()) run->takeStrips();
    }
}

void StripWorkers::runRows(int top, int bottom, const std::function<void(int, int)>& rows)
{
    if (bottom < top) return;
    run((bottom - top + kStripRows) / kStripRows, [&](int strip) {
        const int first = top + strip * kStripRows;
        rows(first, std::min(bottom, first + kStripRows - 1));
    });
}

void StripWorkers::run(int count, const std::function<void(int)>& work)
{
    if (count <= 0) return;
    const StripsRunning running;
    auto strips = std::make_shared<Run>(count, work);
    if (!helpers_.empty() && count > 1) {
        {
            const std::lock_guard lock(runLock_);
            run_ = strips;
        }
        generation_.fetch_add(1);
        generation_.notify_all();
    }
    strips->takeStrips();
    for (int done = strips->finished.load(); done < count; done = strips->finished.load()) strips->finished.wait(done);
    const std::lock_guard lock(runLock_);
    if (run_ == strips) run_.reset();
}

}  // namespace coverflow
