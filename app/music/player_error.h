#pragma once

#include <QCoroTask>
#include <QString>

#include "core/errors.h"

// A failure of the audio player: it could not be created, or a file, command
// or property change was refused.
class PlayerError : public AppError {
public:
    explicit PlayerError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return message_; }

private:
    QString message_;
};

// A task that fails with PlayerError(message) once awaited, for calls that
// cannot even be started.
inline QCoro::Task<void> failedPlayerTask(QString message)
{
    throw PlayerError(std::move(message));
    co_return;
}
