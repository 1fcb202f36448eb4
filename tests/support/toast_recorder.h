#pragma once

#include <QObject>
#include <QStringList>

#include "core/toast.h"

// Records the texts shown as toasts for the life of the object. It starts
// from a blank toast, so a text an earlier test left showing counts again.
class ToastRecorder {
public:
    ToastRecorder()
    {
        misc::toast().show(QString());
        connection_ = QObject::connect(&misc::toast(), &misc::ToastNotifier::changed, [this] {
            const std::optional<QString>& shown = misc::toast().value();
            if (shown && !shown->isEmpty()) texts << *shown;
        });
    }
    ~ToastRecorder() { QObject::disconnect(connection_); }
    ToastRecorder(const ToastRecorder&) = delete;
    ToastRecorder& operator=(const ToastRecorder&) = delete;

    QStringList texts;

private:
    QMetaObject::Connection connection_;
};
