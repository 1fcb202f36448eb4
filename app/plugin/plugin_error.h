#pragma once

#include "core/errors.h"

// The one way a plug-in's calls and its module load fail: a code (may be
// empty) and a message, both of which travel from the worker to the program.
class PluginError : public AppError {
public:
    PluginError(QString code, QString message) : code_(std::move(code)), message_(std::move(message)) {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    // "PluginError(signIn): message"; "failed" stands for an empty code.
    QString text() const override
    {
        return QStringLiteral("PluginError(") + (code_.isEmpty() ? QStringLiteral("failed") : code_) +
               QStringLiteral("): ") + message_;
    }

private:
    QString code_;
    QString message_;
};
