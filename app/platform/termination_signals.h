#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace platform {

// A stop request ends the program even when its main loop is stuck: the loop
// has kStopAnswerBound to take the request once someone listens, and the
// orderly shut-down that follows ends within kStopBound of it; past either,
// the process is ended by the signal's default action. A request that comes
// before anyone listens waits for the first listener (the program is still
// starting), and the bounds start then.
inline constexpr std::chrono::milliseconds kStopAnswerBound{2000};
inline constexpr std::chrono::milliseconds kStopBound{4500};

// Catches SIGINT and SIGTERM from now on. A request that arrives before
// anyone listens waits for the first onTerminationRequest, which then runs its
// callback from the main loop. The program calls this first thing, so that a
// stop request during its start is an orderly shut-down as well; it needs no
// application object. Main thread only; calling it again is harmless.
void catchTerminationRequests();

// Calls `callback` on the main loop when the process is asked to end (SIGINT
// or SIGTERM), for as long as `context` lives, so that a terminal's Ctrl+C or
// a service manager's stop runs the same orderly shut-down as closing the
// window. Catches the signals first when that has not happened yet. Install it
// once, on the main thread.
void onTerminationRequest(QObject* context, std::function<void()> callback);

}  // namespace platform
