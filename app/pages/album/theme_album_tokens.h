#pragma once

// The named look of the album page: its two soft whites, the rows' fills,
// the cover's shadow and the durations of its hover changes (see
// ui/theme_tokens.h). Layout sizes stay with the page's parts.

#include <QColor>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::album {

// The kind line under the cover.
inline const QColor _muted = wa(161.0 / 255.0);
// The duration summary, the footer, row numbers, hearts and durations.
inline const QColor _faint = wa(133.0 / 255.0);

inline constexpr QColor title = colors::text;
inline constexpr QColor artist = colors::text;
inline constexpr QColor notFound = colors::text2;
inline constexpr QColor rowTitle = colors::text;
inline const QColor divider = colors::outline;

// The current row's fill and a hovered row's.
inline const QColor currentFill = wa(0.08);
inline const QColor hoverFill = wa(0.05);
inline constexpr double rowRadius = 10;

// The large cover: its corner and its deep shadow.
inline constexpr double coverRadius = 20;
inline constexpr QColor coverPlaceholder = colors::surface2;
inline const BoxShadow coverShadow{ba(0.55), QPointF(0, 20), 48};

// Row fills and the artist name follow the pointer at this pace.
inline constexpr int hoverMs = timing::fillMs;

}  // namespace theme::album
