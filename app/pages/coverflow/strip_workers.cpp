#include "pages/coverflow/strip_workers.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace coverflow {

namespace {

struct StripRun {
    explicit StripRun(int count, const std::function<void(int)>& work) : count(count), work(work) {}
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

}  // namespace

StripWorkers::StripWorkers(int helpers) : helpers_(std::max(0, helpers))
{
    pool_.setMaxThreadCount(std::max(1, helpers_));
    // Kept alive between frames: starting a thread costs more than a strip.
    pool_.setExpiryTimeout(-1);
}

StripWorkers::~StripWorkers() { pool_.waitForDone(); }

void StripWorkers::run(int count, const std::function<void(int)>& work)
{
    if (count <= 0) return;
    auto strips = std::make_shared<StripRun>(count, work);
    for (int i = 0; i < std::min(helpers_, count - 1); ++i) pool_.start([strips] { strips->takeStrips(); });
    strips->takeStrips();
    for (int done = strips->finished.load(); done < count; done = strips->finished.load()) strips->finished.wait(done);
}

}  // namespace coverflow
