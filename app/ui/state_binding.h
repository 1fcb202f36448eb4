#pragma once

// Connects a view to AppState: every notification asks for one refresh, and
// several notifications of one turn of the event loop give one refresh. Views
// read the state in their refresh, never while they paint. The binding is a
// child of the view, so a destroyed view is disconnected with it.

#include <QObject>
#include <QWidget>
#include <functional>

class AppState;

class StateBinding : public QObject {
    Q_OBJECT

public:
    StateBinding(QWidget* view, AppState& app, std::function<void()> refresh);

    // Refreshes at once (a view's first build).
    void refreshNow();
    bool pending() const { return pending_; }

    // Calls `onPosition` with the playback position on every position tick,
    // for the views that show it and only for them.
    static QMetaObject::Connection bindPosition(QWidget* view, AppState& app,
                                                std::function<void(double seconds)> onPosition);

private:
    void schedule();

    std::function<void()> refresh_;
    bool pending_ = false;
};
