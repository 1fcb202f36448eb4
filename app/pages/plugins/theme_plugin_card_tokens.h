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

// The source picker: its label, the pills' fills, the selection mark.
inline constexpr QColor pickerLabel = colors::text2;
inline const QColor pillFill = wa(0.06);
inline const QColor pillSelected = wa(0.12);
inline const QColor pillRing = wa(0.35);
inline constexpr QColor pillMark = colors::text;
inline constexpr QColor pillTick = colors::ink;
inline constexpr int pillMs = timing::fillMs;
inline constexpr double pillPressScale = 0.92;

// The card that installs from a link: outlined, filled while hovered.
inline constexpr QColor linkRest = rgba(0x00FFFFFF);
inline const QColor linkHover = wa(0.04);
inline const QColor linkDisc = colors::softFill;
inline constexpr int linkMs = timing::fillMs;
inline constexpr double linkPressScale = 0.92;

// The Plugins tab: the switch's text tabs and the footer.
inline constexpr QColor tabLabel = colors::text3;
inline constexpr QColor tabLabelOn = colors::text;
inline constexpr QColor tabCountOn = colors::text3;
inline constexpr int tabMs = timing::fillMs;
inline constexpr QColor footerHint = colors::text3;

}  // namespace theme::plugin_card
