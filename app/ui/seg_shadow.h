#pragma once

// The shadow under every segment of the floating player bar.

#include <QMarginsF>

#include "ui/squircle.h"

namespace shell {

// theme::player_bar's dark or light shadow.
theme::BoxShadow _segShadow(bool dark);

// How far the shadow reaches outside a segment's box on each side.
QMarginsF segShadowReach();

}  // namespace shell
