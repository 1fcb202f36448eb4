// melvanto-plugin: the worker process of one plug-in. The program starts it
// with the process name and the descriptor of its end of the socket:
//   melvanto-plugin plugin:<id> <fd>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/errors.h"
#include "l10n/l10n.h"
#include "plugin/descendants.h"
#include "plugin/frame_channel.h"
#include "plugin/worker/watchdog.h"
#include "plugin/worker/worker_host.h"

namespace {

// The worker ends, by a signal: whatever its programs left behind goes with it.
void endWithDescendants(int signal)
{
    plugin::descendants::end(::getpid());
    if (signal == SIGTERM) ::_exit(plugin::worker_exit::setupFailed);
    // A crash ends the process as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

int main(int argc, char** argv)
{
    // A crashing plug-in leaves no core file in the working folder, also when
    // the worker is started by hand, and nothing can read its memory.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: melvanto-plugin plugin:<id> <fd>\n");
        return plugin::worker_exit::setupFailed;
    }
    ::prctl(PR_SET_NAME, argv[1], 0, 0, 0);
    // Programs that a plug-in's programs leave behind become this process's
    // children, never the system's, and end with it: when the program goes
    // (the parent-death signal), when the worker crashes, and when it returns.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    for (const int signal : {SIGTERM, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(signal, endWithDescendants);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM, 0, 0, 0);
    if (::getppid() == 1) return plugin::worker_exit::setupFailed;  // the program ended meanwhile
    const int fd = std::atoi(argv[2]);

    const std::optional<Json> bootJson = plugin::FrameChannel::readOne(fd);
    if (!bootJson) return plugin::worker_exit::setupFailed;
    const plugin::Boot boot = plugin::Boot::fromJson(*bootJson);

    // The plain event loop of Qt instead of GLib's: every call of the
    // program passes through it twice, and it does less per turn. The
    // variable is read once, here; the plug-in's programs do not inherit it.
    const bool plainLoopAsked = qEnvironmentVariableIsSet("QT_NO_GLIB");
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (!plainLoopAsked) qunsetenv("QT_NO_GLIB");
    l10n::setL(l10n::l10nForTag(boot.language));
    try {
        plugin::FrameChannel channel(fd);
        plugin::Watchdog watchdog(boot.limits.entry, boot.limits.grace);
        int code = 0;
        {
            plugin::WorkerHost host(channel, boot, watchdog);
            host.start();
            code = app.exec();
        }
        plugin::descendants::end(::getpid());
        return code;
    } catch (const std::exception& error) {
        // The engine or its prelude could not be set up: the program sees
        // the process end before "ready".
        std::fprintf(stderr, "%s\n", qPrintable(errorText(error)));
        return plugin::worker_exit::setupFailed;
    }
}
