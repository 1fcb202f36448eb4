#include "ui/seg_shadow.h"

#include <QMarginsF>
#include <algorithm>

#include "ui/theme_player_tokens.h"

namespace shell {

theme::BoxShadow _segShadow(bool dark) { return dark ? theme::player_bar::darkShadow : theme::player_bar::lightShadow; }

QMarginsF segShadowReach()
{
    const theme::BoxShadow s = _segShadow(true);
    // The shadow painter draws the blur out to one and a half blur radii.
    const double around = std::max(0.0, s.blur * 1.5 + s.spread);
    return QMarginsF(std::max(0.0, around - s.offset.x()), std::max(0.0, around - s.offset.y()),
                     std::max(0.0, around + s.offset.x()), std::max(0.0, around + s.offset.y()));
}

}  // namespace shell
