#pragma once

// One song of the songs tab as a track row, 52 px high: its number (a play
// or pause button under the pointer, the playing bars on the current song),
// the cover, the title over the artists, the album, the "added" text, the
// small heart and the duration, on a raised fill while hovered or current.
// The columns keep their widths while the row has room; a narrow row gives
// up the album's column first, then the title's.

#include <QString>

#include "ui/track_row_look.h"

namespace library {

struct SongRowLook {
    static constexpr double kHeight = 52;
    static constexpr double kIndexWidth = 48;
    static constexpr double kCover = 40;
    static constexpr double kCoverGap = 12;
    static constexpr double kTextColumn = 456;
    static constexpr double kAlbumColumn = 300;
    static constexpr double kDurationWidth = 36;
    // A text cut at the end of its column keeps this much room before the next one.
    static constexpr double kColumnGap = 12;
    static constexpr double kTrailingGap = 8;

    static track_row::Look look();
};

}  // namespace library
