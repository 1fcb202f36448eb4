#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppState;

// Publishes the one AppState to every view below it. A view that reads it
// with of() is refreshed after every notification: its rebuild() slot runs
// when it has one, otherwise it is repainted.
class AppScope : public QWidget {
    Q_OBJECT

public:
    explicit AppScope(AppState* app, QWidget* parent = nullptr);

    // The state of the nearest AppScope above view; registers view as
    // dependent. Throws StateError when there is no AppScope above it.
    static AppState& of(QWidget* view);
    // The same without registering (event handlers, one-off reads).
    static AppState& read(QWidget* view);

    // Runs the view's rebuild() slot when it has one, otherwise repaints it.
    static void refresh(QWidget* view);

private:
    static AppScope& nearest(QWidget* view);
    void refreshDependents();

    AppState* app_;
    QList<QPointer<QWidget>> dependents_;
};
