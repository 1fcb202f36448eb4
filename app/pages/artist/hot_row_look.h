#pragma once

// One of the artist's top tracks, 52 px high: the position number, the
// small cover, the title with the album link under it and, on the right,
// the like heart (while hovered or liked), the play or pause button (while
// hovered) and the duration. The current row takes the accent colour and
// the raised surface, which other rows show only while hovered. A double
// click plays the row, a right click opens the track menu.

#include "ui/track_row_look.h"

namespace artist {

struct HotRowLook {
    static constexpr double kHeight = 52;
    static constexpr double kGap = 4;
    static constexpr double kCover = 40;

    static track_row::Look look();
};

}  // namespace artist
