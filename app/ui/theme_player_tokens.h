#pragma once

// The named look of the floating player bar: its segments, their shadow and
// the band under them, the like heart and the volume tile (see ui/theme_tokens.h).

#include <QColor>
#include <QPointF>

#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace theme {

// The bar's segments and the band behind them.
namespace player_bar {
inline constexpr QColor tile = colors::surface;
inline constexpr QColor highlightedTile = colors::surface3;
inline constexpr QColor icon = colors::text;
// Toggles that are off, the artist line and the times.
inline constexpr QColor idle = colors::text2;
inline constexpr double tileRadius = 22;
inline constexpr int tileMs = timing::fillMs;
// The icon segments' dot.
inline constexpr int dotMs = 260;
inline constexpr double dotBounce = 0.3;
// A transport button's icon change.
inline constexpr int swapMs = 180;
// The band fades from clear through 90 % to this colour at the bottom.
inline constexpr QColor band = colors::ink;
inline constexpr QColor coverBand = colors::black;
inline constexpr float bandMiddleAlpha = 0.9f;
// Under every segment; the dark palette's is far darker.
inline const BoxShadow darkShadow{QColor::fromRgbF(0, 0, 0, 0.63f), QPointF(0, 12), 32, -8};
inline const BoxShadow lightShadow{QColor::fromRgbF(0, 0, 0, 0.12f), QPointF(0, 12), 32, -8};
}  // namespace player_bar

// NowSeg: the current track's cover, names and heart.
namespace now_seg {
inline constexpr QColor title = player_bar::icon;
inline constexpr QColor artist = player_bar::idle;
inline const QColor veil = ba(0.6);
inline constexpr QColor chevron = colors::white;
inline constexpr double coverRadius = 14;
inline constexpr int coverFadeMs = 300;
inline constexpr int veilMs = timing::fillMs;
inline constexpr int chevronMs = 200;
}  // namespace now_seg

// LyricSeg: the seek bar with the times and the lyric line.
namespace lyric_seg {
inline const QColor played = wa(0.18);
inline const QColor hoverBand = colors::softFill;
inline constexpr QColor hoverLine = player_bar::icon;
inline constexpr QColor lyric = player_bar::icon;
inline constexpr QColor elapsed = player_bar::icon;
// The elapsed time dims to this while the lyric shows.
inline constexpr QColor elapsedUnderLyric = player_bar::idle;
inline constexpr QColor total = player_bar::idle;
inline constexpr double handleRadius = 1;
inline constexpr int showMs = 260;
}  // namespace lyric_seg

// HeartButton: outlined, filled rose when liked.
namespace heart {
inline constexpr QColor liked = colors::rose;
inline constexpr QColor hover = colors::text;
inline constexpr QColor idle = colors::text2;
inline constexpr int springMs = 420;
inline constexpr double springBounce = 0.3;
}  // namespace heart

// HeartSmall: the like toggle of track rows.
namespace heart_small {
inline constexpr QColor liked = colors::rose;
inline constexpr QColor hover = colors::text;
inline constexpr QColor idle = colors::text2;
inline constexpr int popMs = 400;
inline constexpr double popBounce = 0.3;
// How a row shows and hides its heart.
inline constexpr int fadeMs = timing::fillMs;
}  // namespace heart_small

// VolumeSeg: the player bar's dark tile and the now-playing bar's light one.
namespace volume {
inline constexpr QColor miniTile = colors::surface;
inline const QColor miniFill = wa(0.18);
inline constexpr double miniRadius = player_bar::tileRadius;
inline const QColor nowPlayingTile = ba(0.22);
inline constexpr QColor nowPlayingFill = colors::white;
inline constexpr double nowPlayingRadius = 24;
inline constexpr QColor icon = colors::text;
inline constexpr QColor lightIcon = colors::white;
// Label and icon where the light fill covers them.
inline constexpr QColor ink = colors::ink;
inline const QColor lightLabel = wa(0.85);
inline constexpr QColor label = rgba(0xFFC4C4CC);
inline constexpr QColor draggingLabel = colors::text2;
inline constexpr double handleRadius = 1;
inline constexpr int growMs = 380;
inline constexpr double growBounce = 0.12;
}  // namespace volume

}  // namespace theme
