#include "state/app_state.h"

// Stand-ins until the account and sign-in code arrives: no account is asked
// for, no ask of a worker is served, and nothing cached is dropped.

void AppState::_dropCache(const QString& pluginId) { Q_UNUSED(pluginId); }

QCoro::Task<void> AppState::_refreshAccount(std::shared_ptr<Source> source)
{
    Q_UNUSED(source);
    co_return;
}

void AppState::_installAskHandler() {}
