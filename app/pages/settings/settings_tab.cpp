/*
 * Keeps the chosen settings tab in one variable for the whole process, stored unchecked; it is set
 * before navigating because the page reads it while being built.
 */
#include "pages/settings/settings_tab.h"

#include "state/app_state.h"
#include "state/routes.h"

namespace settings {

namespace {
int tab = 0;
}

int rememberedTab() { return tab; }

void rememberTab(int value) { tab = value; }

void openPluginSettings(AppState& state)
{
    rememberTab(kPluginsTab);
    state.go(Route::settings().text());
}

}  // namespace settings
