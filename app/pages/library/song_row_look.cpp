/*
 * Fills in the shared track row's look with the songs tab's sizes, columns, colours and text
 * styles, building a new value on each call.
 */
#include "pages/library/song_row_look.h"

#include "pages/library/theme_library_tokens.h"
#include "ui/heart_small.h"

namespace library {

track_row::Look SongRowLook::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look made;
    made.height = kHeight;
    made.trailInset = kTrailingGap;
    // The gap before a text is part of its column's width: names takes 12 + 456 = 468 px and
    // duration 8 + 36 = 44 px.
    made.columns = {
        {Column::index, kIndexWidth},
        {Column::cover, kCover},
        {Column::names, kCoverGap + kTextColumn, 1, kCoverGap, kColumnGap},
        {Column::album, kAlbumColumn, 1, 0, kColumnGap},
        {Column::added},
        {Column::like, heart_small::kBox},
        {Column::duration, kTrailingGap + kDurationWidth, 1, kTrailingGap},
    };
    made.fill = theme::songs::rowFill;
    made.fillRadius = theme::songs::rowRadius;
    made.fillMs = theme::songs::rowFillMs;
    made.coverRadius = theme::songs::coverRadius;
    made.coverFailed = theme::songs::coverFailed;
    made.title = theme::ts(15, Ts().w(700).f(theme::F::semi).c(theme::songs::title));
    made.names = theme::ts(13, Ts().w(500).c(theme::songs::names));
    made.muted = theme::ts(13, Ts().w(500).c(theme::songs::muted));
    // Tabular figures give the digits one width, so that durations line up from row to row.
    made.digits = theme::ts(13, Ts().w(500).c(theme::songs::muted).tnum());
    made.popLikedOnShow = true;
    made.playTaps = true;
    made.likeTaps = true;
    return made;
}

}  // namespace library
