#pragma once

#include <QByteArray>

namespace plugin {

// The bytes as well-formed UTF-8: each ill-formed sequence (its longest
// start that could still have become a character) becomes one U+FFFD, as a
// browser decodes a response's text. Well-formed bytes come back as they
// are, without a copy.
QByteArray repairedUtf8(QByteArray bytes);

}  // namespace plugin
