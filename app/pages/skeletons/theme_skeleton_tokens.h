#pragma once

// The named look of the loading placeholders: the card and bone fills, the
// highlight band that sweeps over them and its period (see ui/theme_tokens.h).
// Layout sizes stay with the placeholders.

#include <QColor>

#include "ui/theme_tokens.h"

namespace theme::skeleton {

// Blocks where cards will be (covers, panels, buttons) and bones where text
// will be.
inline const QColor card = wa(0.05);
inline const QColor bone = wa(0.07);
// The centre of the highlight band.
inline const QColor shine = wa(0.035);
// The band's edges: white without alpha, so the ramp does not darken.
inline const QColor shineEdge = wa(0.0);
inline constexpr QColor divider = rgba(0x0FFFFFFF);
// One sweep from the left edge to past the right one.
inline constexpr int sweepMs = 1400;

}  // namespace theme::skeleton
