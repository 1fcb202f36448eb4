/*
 * Lifts the process's soft descriptor limit to the hard one, skipping the change when they already
 * match.
 */
#include "descriptor_limit.h"

#include <sys/resource.h>

namespace runner {

void raiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace runner
