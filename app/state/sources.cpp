#include "music/source.h"
#include "state/app_state.h"

// Which source is shown, as the navigation needs it. The plug-in life cycle
// that registers and drops sources builds on these getters.

QString AppState::sourceId() const { return sources_.get(_sourceId) ? _sourceId : kLocalSourceId; }

bool AppState::localMode() const
{
    if (sourceId() != kLocalSourceId) return false;
    // Until the plug-ins have loaded, the chosen one may simply not be registered yet.
    return pluginsLoaded_ || _sourceId == kLocalSourceId;
}

bool AppState::_hasTab(const QString& op) const
{
    if (localMode()) return false;
    if (remote()) return sources_.get(sourceId())->can(op);
    return !pluginsLoaded_;
}
