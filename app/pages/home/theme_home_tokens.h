#pragma once

// The named look of the home sections: card fills, the plays pill, the mode
// tiles and the heroes (see ui/theme_tokens.h). Layout sizes stay with the
// sections.

#include <QColor>
#include <array>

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

// The cards of a shelf: the cover's corner and its growth under the pointer.
namespace shelf_card {
inline constexpr double coverRadius = 14;
inline constexpr double hoverScale = 1.03;
inline constexpr int hoverMs = 120;
inline constexpr QColor subtitle = colors::text3;
}  // namespace shelf_card

// The paging of the shelf and of the song grid.
namespace home_paging {
inline constexpr int pageMs = 420;
}  // namespace home_paging

// A cell of the song grid.
namespace song_cell {
inline constexpr double radius = 12;
inline constexpr double coverRadius = 6;
inline constexpr QColor hover = rgba(0x0DFFFFFF);
inline constexpr int hoverMs = 120;
inline constexpr QColor overlay = rgba(0x66000000);
inline constexpr QColor overlayInk = colors::white;
inline constexpr QColor liked = colors::rose;
inline constexpr QColor artists = colors::text2;
inline constexpr QColor heart = colors::text2;
inline constexpr QColor duration = colors::text3;
inline constexpr double unavailableOpacity = 0.4;
}  // namespace song_cell

// The chart cards: the card, the rank of the first track and of the others.
namespace chart_card {
inline constexpr double radius = 20;
inline constexpr QColor description = colors::text3;
inline constexpr QColor firstRank = colors::text;
inline constexpr QColor rank = colors::text3;
inline constexpr QColor artists = colors::text2;
}  // namespace chart_card

// The discover page's category views: group cards, chips and the panel.
namespace category {
// A selected card or chip is light with dark ink.
inline constexpr QColor selectedFill = colors::text;
inline constexpr QColor selectedInk = colors::ink;
inline constexpr QColor cardRest = rgba(0x0DFFFFFF);
inline constexpr QColor cardHover = rgba(0x14FFFFFF);
inline constexpr double cardRadius = 14;
inline constexpr double cardPressScale = 0.97;
inline constexpr QColor chipRest = rgba(0x14FFFFFF);
inline constexpr QColor chipHover = rgba(0x1FFFFFFF);
inline constexpr double chipRadius = 18;
inline constexpr double chipPressScale = 0.95;
inline constexpr QColor panelFill = rgba(0x0DFFFFFF);
inline constexpr double panelRadius = 20;
inline constexpr QColor groupTitle = colors::text3;
inline constexpr int fillMs = 120;
// The strip scrolling the selected card into its middle.
inline constexpr int revealMs = 360;
// The dots of the category names: darker ones on a selected (light) card,
// lighter ones otherwise; the first six light ones are the accent swatches.
inline constexpr std::array<QRgb, 12> darkDots{0xFF7C4FD6, 0xFF2F7DE1, 0xFF1F9E6E, 0xFFC88A0A, 0xFFD6406A, 0xFFD9601E,
                                               0xFF1E9BB5, 0xFF6E9A1F, 0xFF5560E0, 0xFFD9483D, 0xFFB24FA6, 0xFFA6743F};
inline constexpr std::array<QRgb, 12> lightDots{0xFFD6B0FA, 0xFF8EC5FF, 0xFF8FE3C0, 0xFFF6C453, 0xFFFF9EB5, 0xFFFF9A5C,
                                                0xFF7DD3E8, 0xFFB9E26F, 0xFFA5ADFF, 0xFFFF8378, 0xFFEFA3E6, 0xFFD9B48C};
}  // namespace category

}  // namespace theme
