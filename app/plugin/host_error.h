#pragma once

#include "core/errors.h"

// A host operation refused to a script. Its message reaches the script
// unchanged as the message of the Error that the script sees.
class HostError : public AppError {
public:
    explicit HostError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return message_; }

private:
    QString message_;
};
