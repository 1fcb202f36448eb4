#pragma once

// The text of a failed comment action: the source's own message when it gave
// one, else the action's fallback text.

#include <QString>
#include <exception>

namespace comments {

QString _err(const std::exception& error, const QString& fallback);

}  // namespace comments
