#pragma once

#include <QByteArray>

namespace plugin {

// The bytes as well-formed UTF-8: each ill-formed sequence (its longest
// start that could still have become a character) becomes one U+FFFD, as a
// browser decodes a response's text. Well-formed bytes come back as they
// are, without a copy.
QByteArray repairedUtf8(QByteArray bytes);

// A JSON text as the engine writes it, made fit to cross to the program:
// ill-formed UTF-8 repaired as above, and every escape of a lone surrogate
// ("\ud800" without its other half, which JSON.stringify writes for a
// string that holds one, and which other JSON readers refuse) written as
// "\ufffd". A well-formed text comes back as it is, without a copy.
QByteArray repairedJsonText(QByteArray text);

}  // namespace plugin
