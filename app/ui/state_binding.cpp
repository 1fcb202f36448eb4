#include "ui/state_binding.h"

#include "state/app_state.h"

StateBinding::StateBinding(QWidget* view, AppState& app, std::function<void()> refresh)
    : QObject(view), refresh_(std::move(refresh))
{
    connect(&app, &AppState::changed, this, &StateBinding::schedule);
}

void StateBinding::schedule()
{
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &StateBinding::refreshNow, Qt::QueuedConnection);
}

void StateBinding::refreshNow()
{
    pending_ = false;
    if (refresh_) refresh_();
}

QMetaObject::Connection StateBinding::bindPosition(QWidget* view, AppState& app,
                                                   std::function<void(double seconds)> onPosition)
{
    return connect(&app.positionNotifier, &DoubleNotifier::changed, view, std::move(onPosition));
}
