#pragma once

#include <QThreadPool>
#include <utility>

#include "core/heap_trim.h"

namespace async {

// Drops the caller's share of a large value (a library of many tracks) on a
// pool thread, so that freeing it does not hold up the main loop. The value
// must be safe to free on any thread: implicitly shared Qt containers and
// shared pointers of plain data are. When another share remains, that owner
// frees it later, on its own thread. A trim of the heap asked for with
// `trimHeapAfterReleases` waits for the releases under way.
template <typename T>
void releaseInBackground(T value)
{
    _releaseQueued();
    QThreadPool::globalInstance()->start([held = std::move(value)]() mutable {
        {
            T gone = std::move(held);
        }
        _releaseDone();
    });
}

}  // namespace async
