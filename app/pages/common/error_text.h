#pragma once

// The one rule that turns a load failure into the text the user reads: a
// source's own non-empty message unchanged, else a text of the current
// message table for its kind, and the text form of anything else.

#include <QString>
#include <exception>

namespace remote {

QString errorText(const std::exception& error);
// Null gives an empty text.
QString errorText(const std::exception_ptr& error);

}  // namespace remote
