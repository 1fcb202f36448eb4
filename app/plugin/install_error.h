#pragma once

#include "core/errors.h"

namespace plugin {

// The one failure of fetching a plug-in package: its message is what the
// install dialog shows, already in the current table's words.
class InstallError : public AppError {
public:
    explicit InstallError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }
    QString text() const override { return message_; }

private:
    QString message_;
};

}  // namespace plugin
