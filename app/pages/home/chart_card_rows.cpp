#include "pages/home/chart_card_rows.h"

#include "pages/home/theme_home_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace home_sections {

namespace {

constexpr double kRankSize = 17;
constexpr double kTrackSize = 14;
constexpr double kArtistsSize = 12;

}  // namespace

track_row::Look ChartRowLook::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look;
    look.height = kLastRowHeight;
    look.columns = {
        {Column::rank, kRankWidth},
        {Column::names},
    };
    look.hoverStrength = 0;
    look.currentStrength = 0;
    look.currentAccent = false;
    look.rank = theme::ts(kRankSize, Ts().w(900).f(theme::F::wide).c(theme::chart_card::rank));
    look.topRank = theme::chart_card::firstRank;
    look.title = theme::ts(kTrackSize, Ts().w(700));
    look.names = theme::ts(kArtistsSize, Ts().w(500).c(theme::chart_card::artists));
    look.muted = look.names;
    look.digits = look.names;
    look.titleGap = kTrackNameGap;

    // The rank and the name start at the top of the name and artists block,
    // which is centred in the last (shortest) row's height; the artists'
    // line starts on a whole pixel.
    const double top = track_row::stackAsTextViews(look, track_row::NamesLine::ownView);
    look.rankBaseline = top + track_row::baselineBelowTop(look.rank);
    return look;
}

ChartRows::ChartRows(const AppState& app, PaintedList* list, QList<data::Track> tracks)
    : TrackRows(app, list, ChartRowLook::look()), tracks_(std::move(tracks))
{}

TrackRowItem ChartRows::itemAt(int index) const { return TrackRowItem::of(tracks_.at(index), index + 1); }

}  // namespace home_sections
