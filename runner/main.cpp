#include <QApplication>
#include <QScopeGuard>
#include <chrono>

#include "core/shutdown_work.h"
#include "core/version.h"
#include "descriptor_limit.h"
#include "engine_window.h"
#include "entrypoint_args.h"
#include "platform/heap_arenas.h"
#include "platform/termination_signals.h"
#include "platform/window_platform.h"
#include "plugin/plugin_source.h"
#include "ui/fonts.h"

namespace {

// The engine's files, relative to the program's folder.
constexpr char kAssetsFolder[] = "data/assets";
// Beyond the workers' own close bound: time for the ended ones to be reaped.
constexpr std::chrono::milliseconds kDrainMargin{1000};

}  // namespace

int main(int argc, char** argv)
{
    platform::limitHeapArenas();
    // Before anything that takes time: a stop request during the start waits
    // for the main loop and then closes the window like any other.
    platform::catchTerminationRequests();

    // Taken before QApplication removes the options it understands itself.
    const QList<QByteArray> args = runner::entrypointArgs(argc, argv);
    runner::raiseDescriptorLimit();

    platform::attachParentConsole();
    platform::initializeCom();

    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Melvanto"));
    QApplication::setApplicationVersion(version::appVersion());
    // The main window ends the event loop itself, after its orderly shut-down.
    QApplication::setQuitOnLastWindowClosed(false);
    // Registered while the window and the state are made; the first view
    // that needs them waits.
    theme::startLoadingFonts();
    // Also when the window cannot be made: the registration ends before the
    // application object goes.
    const auto fontsRegistered = qScopeGuard([] { theme::waitForFonts(); });

    EngineProject project;
    project.assetsPath = QLatin1String(kAssetsFolder);
    project.entrypointArgs = args;

    runner::EngineWindow window(std::move(project));
    if (!window.open(QStringLiteral("Melvanto"), QPoint(10, 10), QSize(1440, 900))) return 1;
    window.setExitOnClose(true);
    // Ctrl+C in a terminal and a stop request close the window like the user
    // (one that came while the window opened included).
    platform::onTerminationRequest(&window, [&window] { window.close(); });

    QApplication::exec();
    // The plug-in workers close within their bound before the application
    // object and the event loop go; a worker still there is ended at the bound.
    shutdown_work::drain(plugin::PluginSource::closeBound + kDrainMargin);

    platform::uninitializeCom();
    return 0;
}
