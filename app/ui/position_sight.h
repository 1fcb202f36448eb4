#pragma once

// Tells the state whether a view that shows the playback position can be
// seen: shown, in a window that is shown and not minimised. The engine
// follows every change of the position only while some such view is seen.
// A child of the view; it tells the state its view is gone when destroyed.

#include <QObject>
#include <QPointer>
#include <QWidget>

class AppState;

class PositionSight : public QObject {
    Q_OBJECT

public:
    // Watches `view`, once: a view that has one already keeps it.
    static void watch(QWidget* view, AppState& app);
    ~PositionSight() override;

    // Whether the view was last found seen.
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PositionSight(QWidget* view, AppState& app);
    void followWindow();
    // Looks again once the event that may change it has been handled.
    void lookSoon();
    void look();

    QWidget* view_;
    QPointer<AppState> app_;
    QPointer<QWidget> window_;
    bool seen_ = false;
    bool lookPending_ = false;
};
