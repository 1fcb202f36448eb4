#include "platform/thread_priority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// Ten nice steps below the painting threads: about a tenth of their share of
// a busy processor.
constexpr int kBackgroundSteps = 10;
constexpr int kLowestNice = 19;

void lowerCallingThread()
{
    // On Linux a nice value belongs to the thread named here.
    const auto thread = id_t(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, thread, std::min(kLowestNice, now + kBackgroundSteps));
}

}  // namespace

void keepThreadInBackground()
{
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    lowerCallingThread();
}

}  // namespace platform
