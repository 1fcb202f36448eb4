#pragma once

// One track of the playlist table as a track row, 52 px high: the number
// cell (a play or pause button under the pointer on a track that can play,
// the playing bars on the current track), the cover, the title over the
// artist links, the album link, the "added" text, the small heart and the
// duration. The current row and a hovered one lie on the raised surface.
// The row's cells start 8 px in, so that they line up with the column
// header above the list; a narrow row gives up the added text, then the
// album, then the title's room.

#include <QString>

#include "ui/track_row_look.h"

namespace playlist {

struct PlRowLook {
    static constexpr double kHeight = 52;
    static constexpr double kGap = 4;
    // The list reaches this far past the column on each side.
    static constexpr double kInset = 8;
    // The columns, as the header names them.
    static constexpr double kIndexColumn = 32;
    static constexpr double kTitleColumn = 336;
    static constexpr double kAlbumColumn = 240;
    static constexpr double kCover = 40;
    static constexpr double kTextWidth = 272;
    static constexpr double kAlbumWidth = 228;
    static constexpr double kDurationWidth = 40;
    static constexpr double kTrailingGap = 8;
    // The artists end this far before the album column.
    static constexpr double kColumnGap = 12;

    static track_row::Look look();
};

}  // namespace playlist
