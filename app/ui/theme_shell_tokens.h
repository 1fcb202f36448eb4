#pragma once

// The named look of the window's shell: the navigation rail with its logo,
// buttons and source button, the toast pill and the now-playing slide (see
// ui/theme_tokens.h).

#include <QColor>
#include <QPointF>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme {

// Rail: the fixed column at the window's left edge.
namespace rail {
// The logo tile and the logo drawn on it.
inline constexpr QColor logoTile = colors::text;
inline constexpr QColor logoMark = colors::ink;
inline constexpr double logoRadius = 14;
inline constexpr int logoPressMs = 120;
inline constexpr double pressScale = 0.92;
}  // namespace rail

// _NavBtn: a rail button's tile and icon.
namespace nav_btn {
inline const QColor activeTile = glass(colors::surface2);
inline const QColor hoverTile = glass(colors::surface);
inline const QColor restTile = withAlpha(glass(colors::surface), 0);
inline constexpr QColor activeIcon = colors::text;
inline constexpr QColor idleIcon = colors::text2;
inline constexpr double radius = 16;
inline constexpr int fillMs = 160;
}  // namespace nav_btn

// _Avatar: the source button at the bottom of the rail.
namespace avatar {
inline const QColor hoverVeil = wa(0.12);
inline const QColor restVeil = wa(0);
inline constexpr QColor badgeTile = colors::ink;
inline constexpr double badgeRadius = 7;
inline constexpr int veilMs = timing::fillMs;
}  // namespace avatar

// ToastView: the pill near the bottom of the window.
namespace toast {
inline constexpr QColor fill = rgba(0xFF2E2E33);
inline const BoxShadow shadow{ba(0.4), QPointF(0, 6), 16};
inline constexpr QColor label = colors::text;
inline constexpr double radius = 18;
inline constexpr int switchMs = 200;
}  // namespace toast

// NowPlayingHost: the slide of the now-playing layer.
namespace now_playing_host {
inline constexpr int openMs = 560;
inline constexpr int closeMs = 420;
inline constexpr double openBounce = 0.04;
}  // namespace now_playing_host

// PageHost: the switch between pages.
namespace page_host {
inline constexpr int switchMs = 320;
inline constexpr double slide = 24;
}  // namespace page_host

}  // namespace theme
