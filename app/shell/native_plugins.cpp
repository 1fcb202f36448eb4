#include "shell/native_plugins.h"

#include "shell/ui_engine.h"

namespace platform {

// On Linux none of the three needs set-up beyond being known to the engine:
// the folder picker is Qt's dialog and libmpv is linked into the program.

void registerAutoUpdaterPlugin(PluginRegistrar& registrar) { registrar.registerPlugin(); }

void registerFolderPickerPlugin(PluginRegistrar& registrar) { registrar.registerPlugin(); }

void registerMediaPlayerLibsPlugin(PluginRegistrar& registrar) { registrar.registerPlugin(); }

}  // namespace platform
