#include "core/heap_trim.h"

#include <QThreadPool>
#include <atomic>
#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace async {

namespace {

using Clock = std::chrono::steady_clock;

// How long after a request the end of every release trims again.
constexpr std::chrono::seconds kTrimWindow{10};

std::atomic<int> pendingReleases{0};
std::atomic<Clock::rep> trimUntil{0};
std::atomic<bool> trimming{false};
std::atomic<bool> trimAgain{false};
std::atomic<int> trims{0};

bool withinWindow() { return Clock::now().time_since_epoch().count() < trimUntil.load(); }

// Trims on the calling thread. A trim asked for while another thread trims is
// made by that thread once more after its own, as what it missed may have
// been freed meanwhile.
void trimNow()
{
    trimAgain = true;
    while (trimAgain.load() && !trimming.exchange(true)) {
        while (trimAgain.exchange(false)) {
#if defined(__GLIBC__)
            malloc_trim(0);
#endif
            ++trims;
        }
        trimming = false;
    }
}

}  // namespace

void trimHeapAfterReleases()
{
    trimUntil = (Clock::now() + kTrimWindow).time_since_epoch().count();
    if (pendingReleases.load() == 0) QThreadPool::globalInstance()->start([] { trimNow(); });
}

int _heapTrims() { return trims.load(); }

void _releaseQueued() { ++pendingReleases; }

void _releaseDone()
{
    if (--pendingReleases == 0 && withinWindow()) trimNow();
}

}  // namespace async
