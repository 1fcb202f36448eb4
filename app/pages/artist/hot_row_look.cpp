/*
 * Describes the top track row as data: look() fills a track_row::Look with column sizes, colours,
 * text styles and switches, and draws nothing itself. The text styles are set first, because the
 * vertical positions at the end are computed from their fonts.
 */
#include "pages/artist/hot_row_look.h"

#include <QFontMetricsF>

#include "pages/artist/theme_artist_tokens.h"
#include "ui/heart_small.h"
#include "ui/link_line.h"
#include "ui/theme.h"

namespace artist {

namespace {

// The gaps are part of the column widths below. The number column is 12 + 24 + 12 = 48 and the
// cover column 40 + 14 = 54, so the names begin at 102.
constexpr double kNumberLeft = 12;
constexpr double kNumberWidth = 24;
constexpr double kCoverLeft = 48;
constexpr double kTextGap = 14;
constexpr double kRight = 16;
constexpr double kDurationWidth = 44;
constexpr double kPlayBox = 32;
constexpr double kPartGap = 6;
constexpr double kIcon = 18;
constexpr double kLineGap = 2;

}  // namespace

track_row::Look HotRowLook::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look;
    look.height = kHeight;
    look.trailInset = kRight;
    look.columns = {
        {Column::rank, kCoverLeft, 1, kNumberLeft, kCoverLeft - kNumberLeft - kNumberWidth},
        {Column::cover, kCover + kTextGap, 1, 0, kTextGap},
        {Column::names, 0, 1, 0, kPartGap},
        {Column::like, heart_small::kBox + kPartGap, 1, 0, kPartGap},
        {Column::play, kPlayBox + kPartGap, 1, 0, kPartGap},
        {Column::duration, kDurationWidth},
    };
    look.fill = theme::artist::rowRaised;
    look.fillRadius = theme::artist::rowRadius;
    look.fillMs = theme::artist::fillMs;
    look.rank = theme::ts(14, Ts().w(600).tnum().c(theme::artist::rowNumber));
    look.rankCentred = true;
    look.rankCurrentAccent = true;
    look.coverRadius = 8;
    // fromRgba keeps the alpha of the packed colour, which the plain QColor constructor would
    // drop.
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.playIconSize = kIcon;
    look.playInk = theme::artist::rowIcon;
    look.title = theme::ts(15, Ts().w(600).c(theme::artist::rowTitle));
    look.names = theme::ts(13, Ts().w(500).c(theme::artist::rowMuted));
    look.namesAlbum = true;
    // A hovered album link keeps its colour and takes an underline.
    look.linkHover = theme::artist::rowMuted;
    // Copied from names, so it has to come after names is set.
    look.muted = look.names;
    look.digits = theme::ts(13, Ts().w(500).tnum().c(theme::artist::rowMuted));
    look.titleGap = kLineGap;
    look.heartIdle = theme::artist::rowMuted;
    look.heartFadeMs = 0;
    look.heartRoomWhileHidden = true;
    look.playTaps = true;
    look.likeTaps = true;

    // The title and the album line stacked on their fonts' heights, centred in the row.
    const QFontMetricsF title(look.title.font);
    const QFontMetricsF album(look.names.font);
    // With font heights of 20 and 17, top is (52 - 20 - 2 - 17) / 2 = 6.5 and the album line
    // starts at 28.5.
    const double top = (kHeight - title.height() - kLineGap - album.height()) / 2;
    look.titleBaseline = top + title.ascent();
    const double albumTop = top + title.height() + kLineGap;
    // An empty LinkLine is built just to learn its height. If it is 4 px taller than the font, the
    // line starts 2 px higher, so its middle stays on the middle of the album text.
    look.namesTop = albumTop - (LinkLine({}, look.names).height() - album.height()) / 2;
    return look;
}

}  // namespace artist
