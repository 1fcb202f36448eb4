#pragma once

// The settings page's remembered tab, kept for the run, and the way other
// views open the page on a tab.

class AppState;

namespace settings {

inline constexpr int kPluginsTab = 2;

int rememberedTab();
void rememberTab(int tab);

// Remembers the Plugins tab, then goes to the settings page.
void openPluginSettings(AppState& state);

}  // namespace settings
