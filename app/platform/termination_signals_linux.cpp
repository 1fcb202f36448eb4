#include "platform/termination_signals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The signal handler may only write to pipes: the main loop reads one and runs
// the callback there; a watcher thread reads the other and ends the process
// when the main loop does not answer, or its shut-down does not end, in time.
int wakeFds[2] = {-1, -1};
int watchFds[2] = {-1, -1};

// The signal of the first request not yet handled (0: none).
volatile std::sig_atomic_t requested = 0;
std::atomic<bool> listening{false};
std::atomic<bool> answered{false};
// Bumped when the listener goes: a stop under watch is then no longer ours.
std::atomic<unsigned> listenerGeneration{0};

void nudgeWatcher()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(watchFds[1], &byte, 1);
}

void onSignal(int signal)
{
    const int saved = errno;
    if (requested == 0) requested = signal;
    const char byte = 1;
    [[maybe_unused]] const ssize_t woken = ::write(wakeFds[1], &byte, 1);
    nudgeWatcher();
    errno = saved;
}

bool openPipe(int fds[2], int flags)
{
    if (fds[0] >= 0) return true;
    if (::pipe2(fds, O_CLOEXEC | flags) != 0) {
        fds[0] = fds[1] = -1;
        return false;
    }
    return true;
}

void writeError(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

// Ends the process the way the signal would have without our handler.
[[noreturn]] void endByForce(int signal)
{
    writeError("melvanto: the stop request was not answered in time; ending the program\n");
    std::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

// Sleeps while a request is open; true when the process must be ended.
bool overran(unsigned generation)
{
    const Clock::time_point start = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (listenerGeneration.load() != generation) return false;
        const auto elapsed = Clock::now() - start;
        if (!answered.load() && elapsed >= platform::kStopAnswerBound) return true;
        if (elapsed >= platform::kStopBound) return true;
    }
}

void watch()
{
    for (;;) {
        char byte;
        const ssize_t got = ::read(watchFds[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // The clock starts once a request meets a listener: until then the
        // program is starting, and the request waits for it.
        if (requested == 0 || !listening.load()) continue;
        const unsigned generation = listenerGeneration.load();
        if (overran(generation)) endByForce(requested);
        // The listener went before the bound: its stop is over.
        requested = 0;
        answered = false;
    }
}

}  // namespace

namespace platform {

void catchTerminationRequests()
{
    if (!openPipe(wakeFds, O_NONBLOCK)) return;
    if (watchFds[0] < 0 && openPipe(watchFds, 0)) {
        // The write end must not block the handler; the watcher's read does block.
        ::fcntl(watchFds[1], F_SETFL, ::fcntl(watchFds[1], F_GETFL) | O_NONBLOCK);
        std::thread(watch).detach();
    }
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
        answered = true;
        callback();
    });
    // Once nobody listens, the signals end the process again.
    QObject::connect(notifier, &QObject::destroyed, [] {
        listening = false;
        ++listenerGeneration;
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    });
    listening = true;
    if (watchFds[1] >= 0) nudgeWatcher();
}

}  // namespace platform
