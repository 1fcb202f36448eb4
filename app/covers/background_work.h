#pragma once

// Work the covers do on the shared worker pool beside the frames (decoding,
// finding palettes), run below the priority of the threads that paint.

#include <QtConcurrent>
#include <utility>

#include "platform/thread_priority.h"

namespace background_work {

// Runs work() on the shared pool below the painting threads. Await the
// future in a statement of its own: this compiler's coroutines destroy a
// lambda built inside a co_await expression twice.
template <typename Work>
auto run(Work work)
{
    return QtConcurrent::run([work = std::move(work)]() mutable {
        platform::keepThreadInBackground();
        return work();
    });
}

}  // namespace background_work
