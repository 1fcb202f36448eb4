/*
 * Sets up the shared track row for use as a grid cell. look() builds the measures, colours and
 * switches, the constructor hands them to TrackRowHost together with the whole track list and the
 * cell's index, and the base does the rest.
 */
#include "pages/home/song_cell.h"

#include "pages/home/theme_home_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace home_sections {

track_row::Look SongCell::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look = track_row::insetLook(kHeight, kInset);
    // Widths include the gap that follows: the cover column is 40 + 12 = 52 px and the heart
    // column 16 + 8 = 24 px. A changed gap therefore moves the columns after it.
    look.columns = {
        {Column::cover, kCover + kCoverGap, 1, 0, kCoverGap},
        {Column::names, 0, 1, 0, kGap},
        {Column::like, kHeart + kGap, 1, 0, kGap},
        {Column::duration, kDuration},
    };
    look.fill = theme::colors::white;
    look.hoverStrength = theme::song_cell::hover.alphaF();
    look.currentStrength = 0;
    look.fillRadius = theme::song_cell::radius;
    look.fillMs = theme::song_cell::hoverMs;
    look.unavailableHovers = false;
    look.coverRadius = theme::song_cell::coverRadius;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.coverPlays = true;
    look.plate = theme::song_cell::overlay;
    look.plateIcon = theme::song_cell::overlayInk;
    look.plateIconSize = 20;
    look.plateOnCurrent = true;
    look.title = theme::ts(14, Ts().w(700).c(QColor::fromRgba(theme::P.text)));
    look.names = theme::ts(12, Ts().w(500).c(theme::song_cell::artists));
    // Copies the style set just above, so it has to come after look.names.
    look.muted = look.names;
    look.digits = theme::ts(13, Ts().w(600).c(theme::song_cell::duration).tnum());
    look.unavailableOpacity = theme::song_cell::unavailableOpacity;
    look.titleGap = kNameGap;
    track_row::stackAsTextViews(look, track_row::NamesLine::ownView);
    look.heartIdle = theme::song_cell::heart;
    look.heartFadeMs = 0;
    look.heartRoomWhileHidden = true;
    look.playTaps = true;
    look.likeTaps = true;
    return look;
}

SongCell::SongCell(AppState& app, QList<data::Track> tracks, qsizetype index, QString queueName, QWidget* parent)
    : TrackRowHost(app, look(), std::move(tracks), index, 1, 0, parent)
{
    setQueueName(std::move(queueName));
    setItemOf(itemWithoutMissingLength);
}

}  // namespace home_sections
