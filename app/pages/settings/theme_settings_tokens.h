#pragma once

// The named look of the settings page: its tab list, cards, rows, swatch
// rings, the language button, the storage bar, the key caps and the About
// card (see ui/theme_tokens.h).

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
inline constexpr QColor navFillRest = colors::clear;
inline constexpr QColor dropFill = colors::surface2;
inline constexpr QColor dropFillHover = colors::surface3;
inline constexpr QColor ringOn = colors::white;
inline constexpr double cardRadius = 16;
// The storage bar: its track and the three caches' segments and dots.
inline constexpr QColor barTrack = colors::surface2;
inline constexpr QColor apiSegment = rgba(0xFF4C8DFF);
inline constexpr QColor audioSegment = rgba(0xFF3DD68C);
inline constexpr QColor imageSegment = rgba(0xFFFFB224);
inline constexpr double barRadius = 5;
inline constexpr int barMs = 600;
inline constexpr QColor total = colors::white;
// A key cap: dark fill, a light border at 8 %.
inline constexpr QColor capFill = colors::surface;
inline constexpr QColor capBorder = rgba(0x14FFFFFF);
inline constexpr QColor capText = colors::text;
inline constexpr double capRadius = 7;
inline constexpr int navMs = 120;
inline constexpr int ringMs = 150;
inline constexpr int swatchScaleMs = 260;
inline constexpr double swatchBounce = 0.3;
inline constexpr int fadeMs = 200;

}  // namespace theme::settings
