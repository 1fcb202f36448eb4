#pragma once

// The shadow under every segment of the floating player bar.

#include <QMarginsF>

#include "ui/squircle.h"

namespace shell {

// Black at 0.63 for the dark palette (0.12 otherwise), 12 px down, blurred
// 32 px and pulled in 8 px.
theme::BoxShadow _segShadow(bool dark);

// How far the shadow reaches outside a segment's box on each side.
QMarginsF segShadowReach();

}  // namespace shell
