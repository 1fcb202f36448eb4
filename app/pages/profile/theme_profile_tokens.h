#pragma once

// The named look of the profile page: the avatar, the header's texts, the
// fills of the statistic cards and their hover lift, the top tracks' rows
// and the playlist tiles (see ui/theme_tokens.h). Layout sizes stay with the
// page's parts.

#include <QColor>
#include <array>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::profile {

// The avatar without a picture: its disc and the letter on it.
inline constexpr QColor avatarFill = colors::surface2;
inline constexpr QColor avatarLetter = colors::text2;

inline constexpr QColor name = colors::text;
inline constexpr QColor factLabel = colors::text3;
inline constexpr QColor factValue = colors::text2;
inline constexpr QColor signature = colors::text2;

// The statistic cards by position, then the top artist's card: each its own
// deep tone, so the light texts read on all of them.
inline constexpr std::array<QColor, 3> statFills{rgba(0xFF2B2442), rgba(0xFF1E2E3E), rgba(0xFF1D3329)};
inline constexpr QColor artistFill = rgba(0xFF3B2A24);
inline constexpr QColor cardLabel = rgba(0xB3FFFFFF);
inline constexpr QColor cardValue = colors::white;
inline constexpr QColor cardUnit = rgba(0xCCFFFFFF);
inline constexpr QColor artistPlaceholder = rgba(0x33FFFFFF);
inline constexpr double cardRadius = 20;
// A tappable card under the pointer rises and casts this shadow.
inline const BoxShadow cardShadow{ba(0.45), QPointF(0, 10), 24};
inline constexpr int cardHoverMs = 200;

// A top track row: the current row's fill and a hovered one's.
inline const QColor rowCurrent = wa(0.08);
inline const QColor rowHover = wa(0.05);
inline constexpr int rowFillMs = timing::fillMs;
inline constexpr QColor rowTitle = colors::text;
inline constexpr QColor rowUnavailable = colors::text3;
inline constexpr QColor rowArtists = colors::text2;
inline constexpr QColor rowPlays = colors::text3;
inline constexpr QColor coverPlaceholder = colors::surface2;
inline constexpr double rowRadius = 10;
inline constexpr double rowCoverRadius = 6;

// A playlist tile: the cover grows under the pointer.
inline constexpr QColor tileName = colors::text;
inline constexpr double tileRadius = 12;
inline constexpr double tileHoverScale = 1.06;
inline constexpr int tileHoverMs = 400;

}  // namespace theme::profile
