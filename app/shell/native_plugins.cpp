#include "shell/native_plugins.h"

#include "platform/auto_updater.h"
#include "shell/ui_engine.h"
#include "telemetry/updater.h"

namespace platform {

// The update check talks to the feed reader registered here; a root view in
// an engine without it (tests) checks nothing. The other two need no set-up
// beyond being known to the engine: the folder picker is Qt's dialog and
// libmpv is linked into the program.

void registerAutoUpdaterPlugin(PluginRegistrar& registrar)
{
    telemetry::Updater::instance().setComponent(createAutoUpdater());
    registrar.registerPlugin();
}

void registerFolderPickerPlugin(PluginRegistrar& registrar) { registrar.registerPlugin(); }

void registerMediaPlayerLibsPlugin(PluginRegistrar& registrar) { registrar.registerPlugin(); }

}  // namespace platform
