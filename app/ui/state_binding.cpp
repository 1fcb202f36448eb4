/*
 * Signals of the chosen areas reach schedule, which queues a single refreshNow and ignores more
 * signals until pending_ is cleared.
 */
#include "ui/state_binding.h"

#include "state/app_state.h"
#include "ui/position_sight.h"

StateBinding::StateBinding(QWidget* view, AppState& app, StateAreas areas, std::function<void()> refresh)
    : QObject(view), refresh_(std::move(refresh)), areas_(areas)
{
    for (const StateArea area : kStateAreas) {
        if (areas_.testFlag(area)) connect(&app, AppState::areaSignal(area), this, &StateBinding::schedule);
    }
}

void StateBinding::schedule()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &StateBinding::refreshNow, Qt::QueuedConnection);
}

void StateBinding::refreshNow()
{
    // Cleared before the callback runs, so a change signalled during the refresh queues another
    // one instead of being lost.
    pending_ = false;
    ++refreshes_;
    if (refresh_) refresh_();
}

void StateBinding::refreshView(QWidget* view)
{
    // Bindings are children of their view, so looking only at direct children leaves nested views'
    // bindings alone.
    const QList<StateBinding*> bindings = view->findChildren<StateBinding*>(Qt::FindDirectChildrenOnly);
    for (StateBinding* binding : bindings) binding->refreshNow();
    view->update();
}

QMetaObject::Connection StateBinding::bindPosition(QWidget* view, AppState& app,
                                                   std::function<void(double seconds)> onPosition)
{
    PositionSight::watch(view, app);
    // With the view as context, the connection ends when the view is destroyed.
    return connect(&app.positionNotifier(), &DoubleNotifier::changed, view, std::move(onPosition));
}
