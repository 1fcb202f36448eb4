#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handler may only write to a pipe; the main loop reads the other
// end and runs the callback there.
int wakeFds[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
}

bool openWakePipe()
{
    if (wakeFds[0] >= 0) return true;
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeFds[0] = wakeFds[1] = -1;
        return false;
    }
    return true;
}

}  // namespace

namespace platform {

void catchTerminationRequests()
{
    if (!openWakePipe()) return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void onTerminationRequest(QObject* context, std::function<void()> callback)
{
    if (!context) return;
    catchTerminationRequests();
    if (wakeFds[0] < 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [callback = std::move(callback)] {
        char buffer[64];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {}
        callback();
    });
    // Once nobody listens, the signals end the process again.
    QObject::connect(notifier, &QObject::destroyed, [] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    });
}

}  // namespace platform
