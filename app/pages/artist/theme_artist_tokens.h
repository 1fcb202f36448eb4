#pragma once

// The named look of the artist page: its fills, its text colours, the
// shadows of its cards and the paces of its hover changes (see
// ui/theme_tokens.h). Layout sizes stay with the page's parts.

#include <QColor>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::artist {

inline constexpr QColor name = colors::text;
inline constexpr QColor label = colors::text2;
inline constexpr QColor pictureBlank = colors::surface2;

// The compact bar's ground and the line beneath it.
inline constexpr QColor barFill = rgba(kDark.bg);
inline const QColor barDivider = colors::outline;

// Top-track rows: the raised surface behind the current or a hovered row,
// the number and the secondary texts.
inline constexpr QColor rowRaised = colors::surface;
inline constexpr QColor rowNumber = colors::text3;
inline constexpr QColor rowTitle = colors::text;
inline constexpr QColor rowMuted = colors::text2;
inline constexpr QColor rowIcon = colors::text;
inline constexpr double rowRadius = 10;

// The tabs of the discography and their counts.
inline constexpr QColor tabSelected = colors::text;
inline constexpr QColor tabHovered = colors::text2;
inline constexpr QColor tabIdle = colors::text3;

// Release cards: the white play disc with its dark icon, the texts below.
inline constexpr QColor playDisc = colors::white;
inline constexpr QColor playDiscIcon = colors::ink;
inline const BoxShadow playDiscShadow{ba(0.35), QPointF(0, 6), 16};
inline constexpr QColor cardTitle = colors::text;
inline constexpr QColor cardYear = colors::text3;
inline constexpr QColor coverBlank = colors::surface2;

// The latest-release card: texts over the cover's deep colour and the shadow
// it gains while hovered.
inline const QColor latestText = wa(0.92);
inline const QColor latestMuted = wa(0.66);
inline const BoxShadow latestShadow{ba(0.45), QPointF(0, 14), 32};

inline constexpr int fillMs = timing::fillMs;
inline constexpr int barMs = 180;
inline constexpr int latestHoverMs = 200;
inline constexpr int discZoomMs = 400;
inline constexpr int discPlayFadeMs = 140;
inline constexpr int discPlaySlideMs = 180;
inline constexpr int pagerMs = 420;
inline constexpr int tabSwitchMs = 260;
inline constexpr int followIconMs = 200;

}  // namespace theme::artist
