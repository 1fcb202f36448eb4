#pragma once

// The named look of the playlist page: the panel's texts and owner circle,
// the filter box's two fills, the table's header, rows and texts (see
// ui/theme_tokens.h). Layout sizes stay with the page's parts.

#include <QColor>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::playlist {

// The panel: its corner, the cover on it and its texts.
inline constexpr double panelRadius = 32;
inline constexpr double coverRadius = 16;
inline constexpr QColor coverPlaceholder = colors::surface2;
inline const BoxShadow coverShadow{ba(0.45), QPointF(0, 12), 32};
inline const QColor label = wa(0.7);
inline constexpr QColor title = colors::white;
inline const QColor owner = wa(0.85);
inline constexpr QColor ownerCircle = rgba(0xFF8B5CF6);
inline constexpr QColor ownerInitial = colors::white;
inline const QColor description = wa(0.7);
inline constexpr QColor descriptionHover = colors::white;

// The filter box: white at 8 % at rest, 12 % while its input has focus.
inline const QColor filterFill = wa(0.08);
inline const QColor filterFocusedFill = wa(0.12);
inline constexpr double filterRadius = 12;
inline constexpr QColor filterIcon = colors::text2;
inline constexpr QColor filterClear = colors::text2;
inline constexpr QColor filterClearHover = colors::text;

// The column header and its divider.
inline constexpr QColor header = colors::text3;
inline const QColor divider = colors::outline;

// A hovered or current row lies on the raised surface.
inline constexpr QColor rowFill = colors::surface;
inline constexpr double rowRadius = 12;
inline constexpr double rowCoverRadius = 8;
inline constexpr QColor rowCoverFailed = colors::surface2;
inline constexpr QColor rowTitle = colors::text;
inline constexpr QColor unavailableTitle = colors::text3;
inline constexpr QColor names = colors::text2;
inline constexpr QColor muted = colors::text3;
inline constexpr QColor emptyLine = colors::text3;

// Fills and the description's colour follow the pointer at this pace.
inline constexpr int hoverMs = timing::fillMs;

}  // namespace theme::playlist
