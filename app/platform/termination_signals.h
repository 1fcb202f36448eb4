#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Calls `callback` on the main loop when the process is asked to end (SIGINT
// or SIGTERM), for as long as `context` lives, so that a terminal's Ctrl+C or
// a service manager's stop runs the same orderly shut-down as closing the
// window. Install it once, on the main thread.
void onTerminationRequest(QObject* context, std::function<void()> callback);

}  // namespace platform
