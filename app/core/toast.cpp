/*
 * Holds one optional text and a single-shot timer that clears it; showing and clearing both go
 * through setValue(), which signals only real changes.
 */
#include "core/toast.h"

#include <QCoreApplication>
#include <QPointer>

namespace misc {

ToastNotifier::ToastNotifier(std::chrono::milliseconds duration, QObject* parent) : QObject(parent), duration_(duration)
{
    clearTimer_.setSingleShot(true);
    clearTimer_.setTimerType(Qt::PreciseTimer);
    connect(&clearTimer_, &QTimer::timeout, this, [this] { setValue(std::nullopt); });
}

std::chrono::milliseconds ToastNotifier::remaining() const
{
    if (!clearTimer_.isActive()) return std::chrono::milliseconds(0);
    return std::max(clearTimer_.remainingTimeAsDuration(), std::chrono::milliseconds(0));
}

void ToastNotifier::show(const QString& text)
{
    setValue(text);
    // Starting a running timer restarts it: a text shown 1000 ms into an 1800 ms toast stays until
    // 2800 ms.
    clearTimer_.start(duration_);
}

void ToastNotifier::setValue(std::optional<QString> value)
{
    if (value_ == value) return;
    value_ = std::move(value);
    emit changed();
}

ToastNotifier& toast()
{
    // Owned by the application object, so its timer goes before the event loop.
    static QPointer<ToastNotifier> instance;
    // The QPointer turns null when the application object deletes the notifier, so no dangling
    // pointer is used here.
    if (!instance) instance = new ToastNotifier(kToastDuration, QCoreApplication::instance());
    return *instance;
}

void showToast(const QString& text) { toast().show(text); }

}  // namespace misc
