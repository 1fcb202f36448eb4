// A program that listens for stop requests the way the player does and then
// behaves as its first argument says: "answers" quits its main loop at once,
// "stuck" blocks its main loop, "hangs" takes the request and then blocks in
// its shut-down. It prints "ready" once its main loop runs.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/termination_signals.h"

namespace {

[[noreturn]] void blockForever()
{
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv)
{
    platform::catchTerminationRequests();
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    platform::onTerminationRequest(&app, [mode] {
        if (mode == "hangs") blockForever();
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, [mode] {
        std::puts("ready");
        std::fflush(stdout);
        if (mode == "stuck") blockForever();
    });
    return QCoreApplication::exec();
}
