#pragma once

// The named look of the library's tab bodies (see ui/theme_tokens.h).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme {

// The songs tab: its rows, month headings and total time.
namespace songs {
// A row under the pointer or playing now sits on the raised surface.
inline constexpr QColor rowFill = colors::surface;
inline constexpr double rowRadius = 14;
inline constexpr int rowFillMs = timing::fillMs;
inline constexpr double coverRadius = 8;
// A cover that failed to load.
inline constexpr QColor coverFailed = colors::surface2;
inline constexpr QColor title = colors::text;
inline constexpr QColor names = colors::text2;
inline constexpr QColor muted = colors::text3;
// The year scrubber's seek glides the list there.
inline constexpr int seekMs = 420;
// The rows' entrance: the delay between two rows.
inline constexpr int riseStepMs = 25;
}  // namespace songs

}  // namespace theme
