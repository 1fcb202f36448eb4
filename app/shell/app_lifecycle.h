#pragma once

#include <QObject>
#include <functional>

// Tells when the application returns to the foreground. On this platform the
// application turning active again after it was not stands for that return.
// Created while the application object exists; does nothing without one.
class AppLifecycleListener : public QObject {
    Q_OBJECT

public:
    explicit AppLifecycleListener(std::function<void()> onResume, QObject* parent = nullptr);

private:
    void onStateChanged(Qt::ApplicationState state);

    std::function<void()> onResume_;
    Qt::ApplicationState last_;
};
