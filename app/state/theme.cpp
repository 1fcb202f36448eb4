/*
 * Passes the accent index to whatever applier is installed, if any.
 */
#include "state/app_state.h"

AppState::ThemeApplier& AppState::themeApplier()
{
    static ThemeApplier applier;
    return applier;
}

void AppState::applyTheme()
{
    if (const ThemeApplier& apply = themeApplier()) apply(accentIndex);
}
