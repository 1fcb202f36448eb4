/*
 * Passes the given widget straight through, creating no wrapper around it.
 */
#include "shell/app_menu_bar.h"

QWidget* AppMenuBar(AppState& app, QWidget* child)
{
    static_cast<void>(app);
    return child;
}
