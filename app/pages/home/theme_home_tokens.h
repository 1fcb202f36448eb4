#pragma once

// The named look of the home sections: card fills, the plays pill, the mode
// tiles and the heroes (see ui/theme_tokens.h). Layout sizes stay with the
// sections.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

namespace home_card {
// A card at rest and under the pointer.
inline constexpr QColor rest = rgba(0x0DFFFFFF);
inline constexpr QColor hover = rgba(0x14FFFFFF);
inline constexpr int hoverMs = 120;
}  // namespace home_card

// The play-count pill over a cover.
namespace plays_pill {
inline constexpr QColor fill = rgba(0x80000000);
inline constexpr QColor ink = colors::white;
inline constexpr double radius = 11;
}  // namespace plays_pill

// The section heading.
namespace home_head {
inline constexpr QColor subtitle = colors::text3;
}  // namespace home_head

// The hero cards of the modes section and its tiles.
namespace hero {
inline constexpr double radius = 20;
inline constexpr double tileRadius = 16;
inline constexpr double tileCoverRadius = 10;
inline constexpr double coverRadius = 4;
// The card colour the station cover fades into.
inline constexpr QColor fade = rgba(0xFF161618);
inline constexpr QColor coverShadow = rgba(0x99000000);
inline constexpr QColor placeholder = colors::surface2;
inline constexpr QColor muted = colors::text3;
inline constexpr QColor subtitle = colors::text2;
}  // namespace hero

}  // namespace theme
