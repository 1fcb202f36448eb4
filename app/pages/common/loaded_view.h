#pragma once

// The part of Loaded that does not depend on the value's type: the display
// state, the load in flight, the error, and the cross-fade between waiting,
// data and error. Loaded<T> (pages/common/loaded.h) is what pages use.

#include <QPointer>
#include <QWidget>
#include <exception>

class AppState;
class KeyedWidgetSwitcher;
class Notice;
class StateBinding;

class LoadedView : public QWidget {
    Q_OBJECT

public:
    enum class Display { waiting, data, error };

    ~LoadedView() override;

    Display display() const { return display_; }
    // A load started by this view is in flight.
    bool loading() const { return loading_; }
    // The failure of the last load, or null.
    const std::exception_ptr& error() const { return error_; }
    // How many loads this view started.
    int loadsStarted() const { return loadsStarted_; }
    // What is shown: the page, the placeholder, or the error (the notice
    // alone or wrapped).
    QWidget* body() const;
    // The error notice while the error shows.
    Notice* notice() const { return notice_; }
    const KeyedWidgetSwitcher& switcher() const { return *switcher_; }

    // Builds at once (the first build happens in the constructor of Loaded).
    void refreshNow();

protected:
    explicit LoadedView(AppState& app, QWidget* parent);

    AppState& app() const { return app_; }
    // Peeks the request and shows what follows from it.
    virtual void build() = 0;
    // A load ended while this build ran (a source that answers without
    // waiting): the next build, which runs right after this one, shows what
    // it brought, so this one must not show anything.
    bool rebuildAsked() const { return rebuildAsked_; }
    // Starts the load of the current request unless one is in flight.
    void startLoad();
    virtual void runLoad() = 0;
    // A load ended; `current` tells whether it was for the request shown now.
    void loadEnded(std::exception_ptr failure, bool current);
    // A new request: the error of the old one goes.
    void clearError() { error_ = nullptr; }

    // Shows the body of a display state: animated when the state changes,
    // at once in place of the old body when it stays.
    void showBody(Display display, QWidget* body);
    // The error body: the notice, wrapped by the page when it wraps it.
    Notice* makeNotice();

    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs build(), never inside itself: a build asked for during a build
    // runs when that one is done.
    void rebuild();

    AppState& app_;
    KeyedWidgetSwitcher* switcher_ = nullptr;
    StateBinding* binding_ = nullptr;
    Display display_ = Display::waiting;
    bool built_ = false;
    bool building_ = false;
    bool rebuildAsked_ = false;
    bool loading_ = false;
    std::exception_ptr error_;
    int loadsStarted_ = 0;
    QPointer<Notice> notice_;
};
