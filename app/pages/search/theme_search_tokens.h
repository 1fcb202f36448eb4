#pragma once

// The named look of the search page: the result rows and cards, and the idle
// body's history and hot-search rows (see ui/theme_tokens.h). Layout sizes
// stay with the views.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

namespace search {
// Rows under the pointer (and the current song) sit on the raised surface.
inline constexpr QColor rowFill = colors::surface;
inline constexpr int rowFillMs = 100;
inline constexpr int idleRowFillMs = 120;
inline constexpr double songRadius = 14;
inline constexpr double rowRadius = 12;
inline constexpr double coverRadius = 8;
inline constexpr double albumRadius = 12;
inline constexpr QColor title = colors::text;
inline constexpr QColor names = colors::text2;
inline constexpr QColor muted = colors::text3;
// The play overlay on a song's cover.
inline const QColor overlay = ba(0.5);
inline constexpr QColor overlayIcon = colors::white;
// The tab content's cross-fade.
inline constexpr int tabFadeMs = 220;
// An album card's cover grows while hovered.
inline constexpr int albumScaleMs = 400;
inline constexpr double albumHoverScale = 1.06;
// The artist picture's press and hover scales.
inline constexpr double artistPressScale = 0.92;
inline constexpr double artistHoverScale = 1.06;
// The entrances of song rows and album cards: the delay between two.
inline constexpr int songStepMs = 25;
inline constexpr int albumStepMs = 30;
// A recent hit without a cover.
inline constexpr QColor tileFill = colors::surface2;
inline constexpr QColor tileGlyph = colors::text3;
// Hot-search ranks: the first three bright.
inline constexpr QColor rankTop = colors::text;
inline constexpr QColor rank = colors::text3;
// Heading links and the remove button: bright under the pointer.
inline constexpr QColor link = colors::text2;
inline constexpr QColor linkHover = colors::text;
}  // namespace search

}  // namespace theme
