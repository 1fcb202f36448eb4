/*
 * Fills in the look that the shared track row code draws a playlist track from: columns with their
 * gaps, colours, radii, text styles and which cells take taps. The sizes come from PlRowLook's
 * constants, which the page also uses for its column header and list placement, so a change there
 * moves both together.
 */
#include "pages/playlist/pl_row_look.h"

#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/heart_small.h"

namespace playlist {

track_row::Look PlRowLook::look()
{
    using theme::Ts;
    using track_row::Column;
    namespace tokens = theme::playlist;
    // The title's column holds the cover and, after a gap, the names.
    const double namesLead = kTitleColumn - kTextWidth - kCover;
    track_row::Look look = track_row::insetLook(kHeight, kInset);
    // Index 32, cover 40 and names 296 add up to 368, the header's 32 + 336, so the album cell
    // starts under its heading. The names cell includes its lead of 336 - 272 - 40 = 24.
    look.columns = {
        {Column::index, kIndexColumn},
        {Column::cover, kCover},
        {Column::names, kTitleColumn - kCover, 1, namesLead, kColumnGap},
        {Column::album, kAlbumColumn, 1, 0, kAlbumColumn - kAlbumWidth},
        {Column::added},
        {Column::like, kTrailingGap + heart_small::kBox, 1, kTrailingGap},
        {Column::duration, kTrailingGap + kDurationWidth, 1, kTrailingGap},
    };
    look.fill = tokens::rowFill;
    look.fillRadius = tokens::rowRadius;
    look.fillMs = tokens::hoverMs;
    look.indexAlign = Qt::AlignLeft | Qt::AlignVCenter;
    look.indexColor = tokens::muted;
    look.coverRadius = tokens::rowCoverRadius;
    look.coverUnder = tokens::rowCoverFailed;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.title = theme::ts(15, Ts().w(700).f(theme::F::semi).c(tokens::rowTitle));
    look.unavailableTitle = tokens::unavailableTitle;
    look.names = theme::ts(13, Ts().w(500).c(tokens::names));
    look.muted = theme::ts(13, Ts().w(500).c(tokens::muted));
    look.digits = theme::ts(13, Ts().w(500).c(tokens::muted).tnum());
    look.playTaps = true;
    look.likeTaps = true;
    return look;
}

}  // namespace playlist
