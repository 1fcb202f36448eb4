#pragma once

class PluginRegistrar;

// The native plug-ins the runner registers with the user-interface engine,
// each through its own register function, in this order.
namespace platform {

// Registrar names, fixed per plug-in.
inline constexpr char kAutoUpdaterPlugin[] = "AutoUpdaterPlugin";
inline constexpr char kFolderPickerPlugin[] = "FolderPickerPlugin";
inline constexpr char kMediaPlayerLibsPlugin[] = "MediaPlayerLibsPlugin";

// The update-feed reader behind the update check.
void registerAutoUpdaterPlugin(PluginRegistrar& registrar);
// The native folder-picker dialog.
void registerFolderPickerPlugin(PluginRegistrar& registrar);
// The media player's audio libraries (libmpv, linked into the program).
void registerMediaPlayerLibsPlugin(PluginRegistrar& registrar);

}  // namespace platform
