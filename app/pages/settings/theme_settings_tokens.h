#pragma once

// The named look of the settings page: its tab list, cards, rows, swatch
// rings, the language button, the storage bar, the key caps and the About
// card and the MCP tab's status dot, fields and snippet boxes (see
// ui/theme_tokens.h).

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
// The MCP tab: the status dot (listening, stopped, failed), the port field
// and the boxes of the client snippets.
inline constexpr QColor statusOn = rgba(0xFF3DD68C);
inline constexpr QColor statusOff = colors::text3;
inline constexpr QColor statusError = colors::danger;
inline const QColor fieldFill = colors::softFill;
inline const QColor snippetFill = wa(0.04);
inline constexpr QColor snippetText = colors::text2;
inline constexpr double fieldRadius = 10;
inline constexpr double snippetRadius = 12;

}  // namespace theme::settings
