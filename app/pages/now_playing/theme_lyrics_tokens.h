#pragma once

// The named look of the now-playing lyric pane: its text colours, the fade of
// its edges and how its lines move, fade and grow (see ui/theme_tokens.h).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::lyrics {

inline constexpr QColor mainText = colors::white;
inline const QColor translation = wa(0.85);

// The pane fades out at both edges: clear at the edge, opaque from 8 % of the
// height down to 86 %.
inline constexpr QColor edgeClear = colors::clear;
inline constexpr QColor edgeOpaque = colors::black;
inline constexpr double edgeTopStop = 0.08;
inline constexpr double edgeBottomStop = 0.86;

// Following playback, lines glide to their places on a spring.
inline constexpr int followMs = 700;
inline constexpr double followBounce = 0.08;
// At the start of a manual scroll they ease out to the flat column.
inline constexpr int manualEnterMs = 520;
// Later wheel steps glide briefly; trackpad pans and flings place them at once.
inline constexpr int wheelMs = 90;
// A line's opacity following its distance, the hover and the mode.
inline constexpr int opacityMs = 260;
// A line growing to the current size and shrinking back.
inline constexpr int emphasisMs = 520;

}  // namespace theme::lyrics
