/*
 * Compares each application state with the one before it and runs the callback on a change into
 * active.
 */
#include "shell/app_lifecycle.h"

#include <QDebug>
#include <QGuiApplication>

#include "core/errors.h"

AppLifecycleListener::AppLifecycleListener(std::function<void()> onResume, QObject* parent)
    : QObject(parent), onResume_(std::move(onResume)), last_(QGuiApplication::applicationState())
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AppLifecycleListener::onStateChanged);
}

void AppLifecycleListener::onStateChanged(Qt::ApplicationState state)
{
    // Stored before the checks so that leaving active is remembered too: inactive then active runs
    // the callback, active twice does not.
    const Qt::ApplicationState before = std::exchange(last_, state);
    if (state != Qt::ApplicationActive || before == Qt::ApplicationActive || !onResume_) return;
    try {
        onResume_();
    } catch (...) {
        qWarning().noquote() << QStringLiteral("lifecycle: ") + errorText(std::current_exception());
    }
}
