/*
 * Assembles the sizes, colours and text styles with which the shared track row code draws an
 * album's tracks, taking them from the album tokens and the widths in the header.
 */
#include "pages/album/album_row_look.h"

#include "pages/album/theme_album_tokens.h"
#include "ui/heart_small.h"

namespace album {

track_row::Look AlbumRowLook::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look = track_row::insetLook(kHeight, kInset);
    // The like and duration widths include the gap that is also given as their last value, so the
    // duration column is 8 + 40 = 48 px wide.
    look.columns = {
        {Column::index, kIndexWidth},
        {Column::title, 0, 1, kTitleGap},
        {Column::like, kTrailingGap + heart_small::kBox, 1, kTrailingGap},
        {Column::duration, kTrailingGap + kDurationWidth, 1, kTrailingGap},
    };
    look.fill = theme::colors::white;
    // Only the alpha of the two tokens is used, because look.fill already gives the white.
    look.hoverStrength = theme::album::hoverFill.alphaF();
    look.currentStrength = theme::album::currentFill.alphaF();
    look.fillRadius = theme::album::rowRadius;
    look.fillMs = theme::album::hoverMs;
    look.indexColor = theme::album::_faint;
    look.title = theme::ts(15, Ts().w(600).c(theme::album::rowTitle));
    look.names = theme::ts(13, Ts().w(500).c(theme::album::_faint));
    look.muted = look.names;
    look.digits = theme::ts(13, Ts().w(500).c(theme::album::_faint).tnum());
    look.heartIdle = theme::album::_faint;
    look.playTaps = true;
    look.likeTaps = true;
    return look;
}

}  // namespace album
