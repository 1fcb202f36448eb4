#pragma once

// The named look of the album shelf of the library's albums tab: its spring,
// the hover lift of a spine, the face-out album's shadow and play button, and
// the strengths of its secondary texts. Layout sizes stay with the shelf.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

namespace shelf {
// The shelf sliding to another album.
inline constexpr int springMs = 520;
inline constexpr double springBounce = 0.06;
// A hovered spine rising at rest.
inline constexpr int liftMs = 220;
// Corner radius of an album: base plus growth times its focus.
inline constexpr double radiusBase = 8;
inline constexpr double radiusGrowth = 10;
inline constexpr double spineCoverRadius = 4;
inline constexpr double faceCoverRadius = 10;
// The face-out album's shadow at full focus.
inline constexpr QColor shadow = colors::black;
inline constexpr double shadowAlpha = 0.67;
// The round play button of the face-out album; its icon takes the
// background colour of the palette.
inline constexpr QColor playFill = colors::white;
// The artists and year over the album's tone, as alphas of its text colour.
inline constexpr double spineArtistsAlpha = 0.7;
inline constexpr double faceArtistsAlpha = 0.75;
inline constexpr double faceYearAlpha = 0.5;
}  // namespace shelf

}  // namespace theme
