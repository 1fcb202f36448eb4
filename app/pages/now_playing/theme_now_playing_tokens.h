#pragma once

// The named look of the now-playing view and its transport bar: the
// translucent segments over the cover's tone, the white transport block, the
// position bar, the cover's motion and the panes' cross-fade (see
// ui/theme_tokens.h).

#include <QColor>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme::now_playing {

// The icon segments of the transport bar.
inline const QColor segTile = ba(0.22);
inline const QColor segTileHover = ba(0.42);
inline constexpr QColor segIcon = colors::white;
inline const QColor segIconOff = wa(0.5);
inline constexpr QColor liked = colors::rose;
inline constexpr double segRadius = 24;
inline constexpr int segHoverMs = 120;
inline constexpr int dotMs = 260;
inline constexpr double dotBounce = 0.3;
inline constexpr int bounceMs = 420;
inline constexpr double bounceBounce = 0.3;

// The white transport block.
inline constexpr QColor block = colors::white;
inline constexpr QColor blockIcon = colors::ink;
inline const QColor blockHover = ba(0.12);
inline constexpr int swapMs = 180;

// The position bar.
inline const QColor track = ba(0.22);
inline constexpr QColor fill = colors::white;
inline const QColor hoverBand = wa(0.25);
inline constexpr QColor hoverMarker = colors::white;
inline constexpr QColor label = colors::white;
inline constexpr QColor labelOnFill = colors::ink;
inline constexpr double markerRadius = 1;

// The cover: it turns and slides in as it changes, and shrinks while paused.
inline constexpr int coverSwapMs = 520;
inline constexpr int pauseMs = 700;
inline constexpr double pauseBounce = 0.15;
inline const BoxShadow coverShadow{QColor::fromRgbF(0, 0, 0, 0.45f), QPointF(0, 24), 60, -6};

// The panes cross-fade; the small track block fades while the big one shows.
inline constexpr int paneMs = 260;
inline constexpr int trackInfoMs = 200;

// Texts over the cover's tone.
inline constexpr QColor title = colors::white;
inline const QColor secondary = wa(0.7);
inline const QColor prefix = wa(0.55);
inline constexpr QColor linkHover = colors::white;
inline const QColor divider = wa(0.3);
inline const QColor emptyText = wa(0.55);

// The rows of the queue and similar lists.
inline const QColor rowHover = ba(0.16);
inline const QColor plate = ba(0.55);
inline constexpr QColor plateIcon = colors::white;
inline constexpr int plateMs = 120;
inline constexpr double rowRadius = 14;
inline constexpr double rowCoverRadius = 8;

}  // namespace theme::now_playing
