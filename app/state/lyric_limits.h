#pragma once

#include <QtGlobal>

// What one lyric line and its translation may hold for display; longer ones
// are cut before any view lays them out.
inline constexpr qsizetype kMaxLyricLineChars = 500;
