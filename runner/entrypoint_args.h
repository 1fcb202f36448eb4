#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

namespace runner {

// The longest text converted; the rest of a longer one is dropped.
inline constexpr qsizetype kMaxConvertedUnits = 32767;

// UTF-16 to UTF-8. A null or empty text, and a text that is not valid UTF-16
// (an unpaired surrogate), give the empty string.
QByteArray toUtf8(const char16_t* text);
QByteArray toUtf8(QStringView text);

// One command-line argument as the system handed it (UTF-8 on Linux) to
// UTF-8 for the application: bytes that are not valid UTF-8 give the empty
// string.
QByteArray argumentToUtf8(const char* argument);

// The arguments the application receives: every argument after the program's
// path, in order, converted one by one; an argument that cannot be converted
// stays in its place as "". Call it before QApplication takes its own options
// out of argv.
QList<QByteArray> entrypointArgs(int argc, const char* const* argv);

}  // namespace runner
