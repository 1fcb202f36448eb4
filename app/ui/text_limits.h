#pragma once

#include <QtGlobal>

// How much of an outside text (a name, a title) a text view lays out: what is
// longer is cut before anything measures it.
namespace theme {

// One line: more than the widest row shows of the narrowest letters.
inline constexpr qsizetype kMaxLineChars = 1024;
// A text of unlimited lines.
inline constexpr qsizetype kMaxFreeChars = 32 * 1024;

}  // namespace theme
