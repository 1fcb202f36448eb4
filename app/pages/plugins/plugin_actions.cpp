/*
 * Runs the plug-in actions as coroutines that can outlast the page that started them. The public
 * functions wrap their arguments in QPointers and hand over to the private coroutines, which look
 * at those pointers again after waiting before they use them. Text for the toasts is fetched when
 * it is shown.
 */
#include "pages/plugins/plugin_actions.h"

#include <QPointer>

#include "core/async.h"
#include "core/toast.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "platform/folder_picker.h"
#include "state/app_state.h"
#include "ui/action_dialogs.h"

namespace settings {

namespace {

QCoro::Task<void> reload(QPointer<AppState> state)
{
    if (!state) co_return;
    QCoro::Task<void> loading = state->loadPlugins();
    co_await std::move(loading);
    // The state may have been destroyed while the plug-ins were loading.
    if (!state) co_return;
    misc::showToast(l10n::L().pluginsLoadedToast(state->plugins().size()));
}

// Strings are taken by value because the coroutine goes on after its caller has returned;
// references could dangle at the first wait.
QCoro::Task<void> uninstall(QPointer<QWidget> context, QPointer<AppState> state, QString id, QString name,
                            QString folder)
{
    if (!context || !state) co_return;
    const AppLocalizations& l = l10n::L();
    QCoro::Task<bool> asking = common::confirmAction(context, l.actionUninstall(), QStringLiteral("trash"),
                                                     l.pluginUninstallMessage(), l.pluginUninstallTitle(name));
    const bool confirmed = co_await std::move(asking);
    // Only the state is needed from here on, so a confirmed removal goes ahead even when the
    // asking widget is gone.
    if (!confirmed || !state) co_return;
    QCoro::Task<void> removing = state->uninstallPlugin(id, folder);
    co_await std::move(removing);
    // The page may be gone by now: the process-wide table gives the text.
    misc::showToast(l10n::L().pluginUninstalled(name));
}

}  // namespace

QCoro::Task<void> _reloadPlugins(AppState& state) { return reload(QPointer<AppState>(&state)); }

QCoro::Task<void> _uninstall(QWidget* context, AppState& state, QString id, QString name, QString folder)
{
    return uninstall(QPointer<QWidget>(context), QPointer<AppState>(&state), std::move(id), std::move(name),
                     std::move(folder));
}

void _addFolder(AppState& state, QWidget* context)
{
    QPointer<AppState> app(&state);
    platform::pickFolder(context, l10n::L().actionAdd(), [app](const QString& path) {
        // The answer arrives through a callback, so the state is checked again at that point.
        if (!app || path.isEmpty()) return;
        async::start(app->addMusicFolder(path), QStringLiteral("[music folders]"));
    });
}

}  // namespace settings
