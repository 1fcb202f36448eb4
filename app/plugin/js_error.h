#pragma once

#include "core/errors.h"

// An exception that escaped a script engine entry, with the engine's text
// (name, message and, for error objects, the stack).
class JsError : public AppError {
public:
    explicit JsError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return QStringLiteral("JsError: ") + message_; }

    // The engine stopped the script because its time budget ran out.
    bool interrupted() const { return message_.startsWith(QLatin1String("InternalError: interrupted")); }
    // The engine ran out of its memory limit.
    bool outOfMemory() const { return message_.contains(QLatin1String("out of memory")); }

private:
    QString message_;
};
