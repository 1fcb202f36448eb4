#pragma once

// The named look of the library's tab bodies (see ui/theme_tokens.h). Layout
// sizes stay with the views.

#include <QColor>
#include <QPointF>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme {

// The songs tab: its rows, month headings and total time.
namespace songs {
// A row under the pointer or playing now sits on the raised surface.
inline constexpr QColor rowFill = colors::surface;
inline constexpr double rowRadius = 14;
inline constexpr int rowFillMs = timing::fillMs;
inline constexpr double coverRadius = 8;
// A cover that failed to load.
inline constexpr QColor coverFailed = colors::surface2;
inline constexpr QColor title = colors::text;
inline constexpr QColor names = colors::text2;
inline constexpr QColor muted = colors::text3;
// The year scrubber's seek glides the list there.
inline constexpr int seekMs = 420;
// The rows' entrance: the delay between two rows.
inline constexpr int riseStepMs = 25;
}  // namespace songs

// The artwork of a card or bubble without a picture.
namespace library_art {
inline const QColor fill = wa(0.08);
inline constexpr QColor glyph = colors::text3;
}  // namespace library_art

// The playlist grid: its filter switch and the cards rising in one by one.
namespace playlist_grid {
inline constexpr int switchMs = 260;
inline constexpr int cardDelayMs = 40;
inline constexpr double cardRise = 16;
}  // namespace playlist_grid

// PlaylistCardView: a tone-filled card that lifts and casts a shadow while
// hovered, its artwork growing a little.
namespace playlist_card {
inline constexpr double radius = 24;
inline constexpr double artRadius = 18;
inline const BoxShadow hoverShadow{ba(0.6), QPointF(0, 18), 40, -10};
inline constexpr int hoverMs = 240;
inline constexpr int artScaleMs = 400;
inline constexpr double lift = 6;
inline constexpr double artScale = 1.04;
inline constexpr double subtitleAlpha = 0.7;
// The play button: dark with a white icon on a light card, else the reverse.
inline constexpr QColor playDark = rgba(kDark.bg);
inline constexpr QColor playLight = colors::white;
inline constexpr double playPressScale = 0.92;
inline constexpr double playHoverScale = 1.1;
}  // namespace playlist_card

// BubbleView: the round portrait of an artist in the cloud.
namespace bubble {
inline constexpr double currentBorder = 3;
inline const BoxShadow hoverShadow{ba(0.5), QPointF(0, 14), 30, -6};
inline constexpr int hoverMs = 200;
inline constexpr double pressScale = 0.96;
inline constexpr double hoverScale = 1.06;
inline constexpr int delayStepMs = 35;
inline constexpr int delaySteps = 30;
}  // namespace bubble

// The library page's frame: its tab bodies rise in as the tab changes.
namespace library_page {
inline constexpr int bodySwitchMs = 280;
}  // namespace library_page

// ScanningTitle: the title of a scan in progress, its three dots coming and
// going in turn.
namespace scanning_title {
inline constexpr QColor text = colors::text;
inline constexpr int dotsMs = 1200;
}  // namespace scanning_title

}  // namespace theme
