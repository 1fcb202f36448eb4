#pragma once

// The named look of the source views the shell opens: the source icons, the
// status lines and the source switcher's panel and rows (see ui/theme_tokens.h).

#include <QColor>
#include <QPointF>
#include <array>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme {

// SourceIcon and the letter tile of a plug-in without a picture.
namespace source_icon {
inline constexpr QColor localTile = colors::surface2;
inline constexpr QColor localIcon = colors::text;
inline constexpr QColor letter = colors::white;
inline constexpr std::array<QColor, 5> letterTiles{rgba(0xFF6E56CF), rgba(0xFF2F7D6D), rgba(0xFFB4532A),
                                                   rgba(0xFF2F7DE1), rgba(0xFFB84C72)};
inline constexpr double squareRadiusShare = 0.28;
}  // namespace source_icon

// The status line of a source: a setting it still needs is a warning.
namespace source_line {
inline constexpr QColor warning = rgba(0xFFF5B14C);
inline constexpr QColor plain = colors::text3;
}  // namespace source_line

// The source switcher: its panel, source rows and link row.
namespace source_switcher {
inline constexpr QColor panelFill = rgba(0xFF17171A);
inline const QColor panelOutline = wa(0.08);
inline const BoxShadow panelShadow{ba(0.5), QPointF(0, 12), 32};
inline constexpr double panelRadius = 18;
inline constexpr QColor heading = colors::text3;
inline const QColor divider = wa(0.08);
inline const QColor rowFill = wa(0.06);
inline const QColor rowRest = wa(0);
inline constexpr QColor name = colors::text;
inline constexpr double rowRadius = 12;
inline constexpr double linkRadius = 10;
inline constexpr QColor linkHover = colors::text;
inline constexpr QColor linkIdle = colors::text2;
inline constexpr int fillMs = timing::fillMs;
inline constexpr int enterMs = 160;
}  // namespace source_switcher

}  // namespace theme
