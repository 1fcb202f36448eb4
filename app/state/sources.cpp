#include "state/app_state.h"

// Which source is shown, as the navigation needs it. The plug-in life cycle
// that registers and drops sources builds on these getters.

namespace {
const QString kLocal = QStringLiteral("local");
}

QString AppState::sourceId() const { return sources_.get(_sourceId) ? _sourceId : kLocal; }

bool AppState::localMode() const
{
    if (sourceId() != kLocal) return false;
    // Until the plug-ins have loaded, the chosen one may simply not be registered yet.
    return pluginsLoaded_ || _sourceId == kLocal;
}

bool AppState::_hasTab(const QString& op) const
{
    if (localMode()) return false;
    if (remote()) return sources_.get(sourceId())->can(op);
    return !pluginsLoaded_;
}
