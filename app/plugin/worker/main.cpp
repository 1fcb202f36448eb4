// melvanto-plugin: the worker process of one plug-in. The program starts it
// with the process name and the descriptor of its end of the socket:
//   melvanto-plugin plugin:<id> <fd>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "core/errors.h"
#include "l10n/l10n.h"
#include "plugin/frame_channel.h"
#include "plugin/worker/watchdog.h"
#include "plugin/worker/worker_host.h"

int main(int argc, char** argv)
{
    // A crashing plug-in leaves no core file in the working folder, also when
    // the worker is started by hand.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (argc < 3) {
        std::fprintf(stderr, "usage: melvanto-plugin plugin:<id> <fd>\n");
        return plugin::worker_exit::setupFailed;
    }
    ::prctl(PR_SET_NAME, argv[1], 0, 0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    const int fd = std::atoi(argv[2]);

    const std::optional<Json> bootJson = plugin::FrameChannel::readOne(fd);
    if (!bootJson) return plugin::worker_exit::setupFailed;
    const plugin::Boot boot = plugin::Boot::fromJson(*bootJson);

    QCoreApplication app(argc, argv);
    l10n::setL(l10n::l10nForTag(boot.language));
    try {
        plugin::FrameChannel channel(fd);
        plugin::Watchdog watchdog(boot.limits.entry, boot.limits.grace);
        plugin::WorkerHost host(channel, boot, watchdog);
        host.start();
        return app.exec();
    } catch (const std::exception& error) {
        // The engine or its prelude could not be set up: the program sees
        // the process end before "ready".
        std::fprintf(stderr, "%s\n", qPrintable(errorText(error)));
        return plugin::worker_exit::setupFailed;
    }
}
