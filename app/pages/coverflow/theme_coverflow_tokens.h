#pragma once

// The named look of the cover-flow page: the black stage, the wash of the
// selected cover's colour, the floor under the covers, the covers' shade,
// placeholder and hover layer, the caption and the springs and fades that
// move them. Layout sizes stay with the stage.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

namespace coverflow {
// The stage and what lies over its lower part.
inline constexpr QColor stage = colors::black;
// The background without a selected cover.
inline constexpr QColor idleTop = rgba(0xFF1C1C20);
// How far the cover's deep colour is mixed toward black halfway down.
inline constexpr double deepToBlack = 0.45;
// Where the wash's stops lie (shares of the page height).
inline constexpr double washMiddle = 0.38;
inline constexpr double washBlack = 0.62;
inline constexpr double idleBlack = 0.7;

// The stage moving to another cover.
inline constexpr int springMs = 520;
inline constexpr double springBounce = 0.06;

// A cover without a picture.
inline constexpr QColor placeholder = rgba(0xFF1C1C1E);
inline constexpr double placeholderGlyphAlpha = 0.18;
// The shade over covers away from the middle: alpha per cover of distance, at most.
inline constexpr double shadePerCover = 0.08;
inline constexpr double shadeMost = 0.48;
// The mirror image: its opacity at the front, less per cover of distance, at least.
inline constexpr double mirrorFront = 0.24;
inline constexpr double mirrorPerCover = 0.02;
inline constexpr double mirrorLeast = 0.12;

// The hover layer of the front cover and its play button.
inline constexpr double hoverDim = 0.25;
inline constexpr int hoverFadeMs = 120;
inline constexpr int hoverScaleMs = 220;
inline constexpr double hoverScaleBounce = 0.3;
inline constexpr double hoverRestScale = 0.88;
inline constexpr QColor playFill = colors::white;
inline constexpr QColor playGlyph = rgba(0xFF0B0B0D);
inline constexpr int playSwapMs = 180;

// The caption under the stage.
inline constexpr QColor title = colors::white;
inline constexpr double subtitleAlpha = 0.6;
inline constexpr int captionMs = 320;
}  // namespace coverflow

}  // namespace theme
