#pragma once

// Connects a view to the areas of AppState it reads: a change of one of them
// asks for one refresh, and the changes of one turn of the event loop give
// one refresh; changes of other areas leave the view alone. Views read the
// state in their refresh, never while they paint. The binding is a child of
// the view, so a destroyed view is disconnected with it.

#include <QObject>
#include <QWidget>
#include <functional>

#include "state/state_area.h"

class AppState;

class StateBinding : public QObject {
    Q_OBJECT

public:
    StateBinding(QWidget* view, AppState& app, StateAreas areas, std::function<void()> refresh);

    // Refreshes at once (a view's first build).
    void refreshNow();
    bool pending() const { return pending_; }
    StateAreas areas() const { return areas_; }
    // How often the view was refreshed.
    int refreshes() const { return refreshes_; }

    // Refreshes the view's own bindings at once and repaints it: how the
    // root view has a view take up a new accent or language.
    static void refreshView(QWidget* view);

    // Calls `onPosition` with the playback position on every position tick,
    // for the views that show it and only for them. Whether the view can be
    // seen decides how closely the engine follows the position (PositionSight).
    static QMetaObject::Connection bindPosition(QWidget* view, AppState& app,
                                                std::function<void(double seconds)> onPosition);

private:
    void schedule();

    std::function<void()> refresh_;
    StateAreas areas_;
    bool pending_ = false;
    int refreshes_ = 0;
};
