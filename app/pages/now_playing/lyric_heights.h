#pragma once

// Heights of lyric texts, measured once per process for each style and text:
// the pane places every line again on each position tick, so no height may
// cost a text layout twice.

#include <QString>

#include "pages/now_playing/bounded_cache.h"
#include "ui/theme.h"

namespace now_playing {

inline constexpr int kHeightCacheCapacity = 2000;

// The process-wide cache of measured heights.
BoundedCache<QString, double>& _heights();

// The key of a text in a style: size, weight, font role, line height and text
// joined by "|", the numbers in their shortest decimal form with at least
// one decimal ("40.0|900|wide|1.1|Hello").
QString heightKey(const QString& text, double size, int weight, theme::F role, double lineHeight);

// The height of the text laid out in that style at the column width, through
// the cache.
double measure(const QString& text, double size, int weight, theme::F role, double lineHeight);

}  // namespace now_playing
