#pragma once

// The named look of a source's home and discover pages: the page heading,
// the track rows and cards of sections no home-section view draws. Layout
// sizes stay with the views.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

// The date above the home greeting.
namespace source_head {
inline constexpr QColor date = colors::text2;
}  // namespace source_head

// A row of a section's track list: the current row's fill and the hovered one's.
namespace source_row {
inline const QColor current = wa(0.08);
inline const QColor hover = wa(0.05);
inline constexpr int fillMs = 120;
inline constexpr QColor artists = colors::text2;
inline constexpr QColor duration = colors::text3;
inline constexpr double unavailableOpacity = 0.4;
}  // namespace source_row

// A card of a section's card wrap.
namespace source_card {
inline constexpr double hoverScale = 1.03;
inline constexpr int hoverMs = 120;
inline constexpr QColor subtitle = colors::text3;
}  // namespace source_card

}  // namespace theme
