#pragma once

// The named look of the parts the pages share: notices, artwork tiles, the
// loaded data view and the library's rulers (see ui/theme_tokens.h). Layout
// sizes stay with the parts.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

// The message block of an error or a missing plug-in.
namespace notice {
inline constexpr QColor text = colors::text2;
}  // namespace notice

// The artwork tile without a picture.
namespace art {
inline constexpr QColor placeholder = colors::surface2;
inline constexpr QColor glyph = colors::text2;
}  // namespace art

// The data view of one source request: the cross-fade between waiting, data
// and error (in on an ease-out, out linearly).
namespace loaded {
inline constexpr int crossFadeMs = 260;
}  // namespace loaded

// The album timeline and the year scrubber.
namespace ruler {
inline constexpr QColor ink = colors::white;
// Ticks away from the cursor, and what a hovered tick gains at full hover.
inline constexpr double restAlpha = 0.28;
inline constexpr double hoverAlphaGain = 0.32;
// The hover label at full hover, and the tick labels and years at rest.
inline constexpr double hoverLabelAlpha = 0.9;
inline constexpr double labelAlpha = 0.4;
// The cursor tick's glide to a new album, and the hover label's fade.
inline constexpr int cursorMs = 420;
inline constexpr int hoverMs = 120;
// The ticks' corner radius.
inline constexpr double tickRadius = 1.5;
}  // namespace ruler

}  // namespace theme
