#pragma once

// The named look of the plug-in cards of the Plugins tab, the empty card and
// the music-folders dialog (see ui/theme_tokens.h).

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::plugin_card {

inline constexpr QColor fill = colors::card;
inline const QColor outline = colors::outline;
inline constexpr double radius = 24;
inline const QColor divider = colors::outline;

inline constexpr QColor title = colors::text;
inline constexpr QColor dimmedTitle = colors::text3;
inline constexpr QColor subtitle = colors::text3;
inline constexpr QColor description = colors::text2;
inline constexpr QColor error = rgba(0xFFFF8589);
// The status line without a colour of its own.
inline constexpr QColor status = colors::text3;
// The status colours the cards use.
inline constexpr QColor warning = rgba(0xFFF5B14C);
inline constexpr QColor failed = rgba(0xFFFF8589);

// The empty card.
inline constexpr QColor emptyIcon = colors::text3;
inline constexpr QColor emptyTitle = colors::text;
inline constexpr QColor emptyHint = colors::text3;

// The rows of the music-folders dialog.
inline constexpr QColor folderIcon = colors::text3;
inline constexpr QColor folderPath = colors::text2;
inline constexpr QColor folderPathHover = colors::text;
inline constexpr QColor noFolders = colors::text3;

}  // namespace theme::plugin_card
