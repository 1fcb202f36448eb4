#pragma once

// The named look of the settings page: its tab list, cards, rows, swatch
// rings and the language button (see ui/theme_tokens.h).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::settings {

inline constexpr QColor card = colors::card;
inline constexpr QColor rule = colors::surface2;
inline constexpr QColor label = colors::text;
inline constexpr QColor hint = colors::text2;
inline constexpr QColor navText = colors::text2;
inline constexpr QColor navTextOn = colors::white;
inline constexpr QColor navFillOn = colors::surface2;
inline constexpr QColor navFillHover = colors::surface;
inline constexpr QColor dropFill = colors::surface2;
inline constexpr QColor dropFillHover = colors::surface3;
inline constexpr QColor ringOn = colors::white;
inline constexpr double cardRadius = 16;
inline constexpr int navMs = 120;
inline constexpr int ringMs = 150;
inline constexpr int fadeMs = 200;

}  // namespace theme::settings
