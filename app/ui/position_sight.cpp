/*
 * Filters the events of a view and of its window, and reports to the state whether the view can be
 * seen. eventFilter() queues a look() after a relevant event; look() reads the visibility and
 * reports it under this object's address, which the destructor withdraws. followWindow() moves the
 * filter along when the view changes windows.
 */
#include "ui/position_sight.h"

#include <QEvent>
#include <utility>

#include "state/app_state.h"

void PositionSight::watch(QWidget* view, AppState& app)
{
    if (!view->findChild<PositionSight*>(QString(), Qt::FindDirectChildrenOnly)) new PositionSight(view, app);
}

PositionSight::PositionSight(QWidget* view, AppState& app) : QObject(view), view_(view), app_(&app)
{
    view->installEventFilter(this);
    followWindow();
    look();
}

PositionSight::~PositionSight()
{
    if (app_) app_->forgetPositionView(this);
}

void PositionSight::followWindow()
{
    QWidget* window = view_->window();
    if (window == window_) return;
    // A view that is its own window keeps the filter set in the constructor.
    if (window_ && window_ != view_) window_->removeEventFilter(this);
    window_ = window;
    if (window != view_) window->installEventFilter(this);
}

bool PositionSight::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::ParentChange:
            if (watched == view_) followWindow();
            lookSoon();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange: lookSoon(); break;
        default: break;
    }
    return false;
}

void PositionSight::lookSoon()
{
    // Several events before the queued call runs share one look.
    if (std::exchange(lookPending_, true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            lookPending_ = false;
            look();
        },
        Qt::QueuedConnection);
}

void PositionSight::look()
{
    const QWidget* window = view_->window();
    seen_ = view_->isVisible() && !window->isMinimized();
    if (app_) app_->setPositionShown(this, seen_);
}
