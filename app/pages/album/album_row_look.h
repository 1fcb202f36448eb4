#pragma once

// One track of the album page as a track row, 46 px high: the number cell
// (a play or pause button under the pointer, the playing bars on the
// current track), the title (accent on the current track), the small heart
// while the row is hovered or the track liked, and the duration. The
// current row lies on a white fill of 8 %, a hovered one on 5 %.

#include <QString>

#include "ui/track_row_look.h"

namespace album {

struct AlbumRowLook {
    static constexpr double kHeight = 46;
    static constexpr double kIndexWidth = 26;
    static constexpr double kInset = 12;
    static constexpr double kTitleGap = 16;
    static constexpr double kDurationWidth = 40;
    static constexpr double kTrailingGap = 8;

    static track_row::Look look();
};

}  // namespace album
