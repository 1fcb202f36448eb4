/*
 * Shows the most-played tracks as a title above a TrackRowHost. The play counts are kept apart
 * from the tracks, in plays_, and are found again by row index, so the rows have to keep the order
 * of the profile's list. The number of counts also sets the height of the widget and of the rows.
 */
#include "pages/profile/top_songs.h"

#include "l10n/l10n.h"
#include "pages/common/source_helpers.h"
#include "pages/profile/profile_numbers.h"
#include "pages/profile/theme_profile_tokens.h"
#include "ui/section_title.h"
#include "ui/text.h"
#include "ui/track_row_host.h"

namespace profile {

track_row::Look TopSongLook::look()
{
    using theme::Ts;
    using track_row::Column;
    // Starts from the shared inset look and overrides it. The order matters where one style is
    // copied from another: muted and digits take names as it stands at that point.
    track_row::Look look = track_row::insetLook(kHeight, kInset);
    look.columns = {
        {Column::index, kIndex},
        {Column::cover, kGap + kCover + kGap, 1, kGap, kGap},
        {Column::names},
        {.kind = Column::plays, .lead = kGap, .fit = true, .least = kPlays},
    };
    look.fill = theme::colors::white;
    // Only the alpha of the two row tokens is used here; the colour comes from look.fill.
    look.hoverStrength = theme::profile::rowHover.alphaF();
    look.currentStrength = theme::profile::rowCurrent.alphaF();
    look.fillRadius = theme::profile::rowRadius;
    look.fillMs = theme::profile::rowFillMs;
    look.coverRadius = theme::profile::rowCoverRadius;
    look.coverEmpty = theme::profile::coverPlaceholder;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.title = theme::ts(14, Ts().w(700).c(theme::profile::rowTitle));
    look.names = theme::ts(12, Ts().w(500).c(theme::profile::rowArtists));
    look.namesLinked = false;
    look.muted = look.names;
    look.digits = look.names;
    look.plays = theme::ts(13, Ts().w(600).c(theme::profile::rowPlays).tnum());
    look.unavailableTitle = theme::profile::rowUnavailable;
    look.titleGap = 2;
    track_row::stackAsTextViews(look, track_row::NamesLine::painted);
    look.playTaps = true;
    return look;
}

TopSongs::TopSongs(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    const QString shown = profile.topTracksTitle.isEmpty() ? l10n::L().profileMostPlayed() : profile.topTracksTitle;
    title_ = new SectionTitle(shown, {}, std::nullopt, this);
    // Tracks and counts are filled in one pass so that equal indexes mean the same entry.
    QList<Track> tracks;
    for (const ProfileTopTrack& entry : profile.topTracks) {
        tracks << entry.track;
        plays_ << entry.plays;
    }
    const QList<data::Track> items = remote::_tracks(tracks, sourceId);
    rows_ = new TrackRowHost(app, TopSongLook::look(), items, 0, items.size(), 0, this);
    // The queue is named by the source's title as sent, also when it is empty.
    rows_->setQueueName(profile.topTracksTitle);
    // Rows are indexed from 0 but numbered from 1, hence index + 1, while the count is looked up
    // with the plain index.
    rows_->setItemOf([this](const data::Track& track, qsizetype index) {
        TrackRowItem item = TrackRowItem::of(track, int(index + 1));
        item.plays = playsText(index);
        return item;
    });
    // Has to come after plays_ is filled, as sizeHint() counts it: ten tracks add 460 to the title
    // and its gap.
    setFixedHeight(sizeHint().height());
}

QString TopSongs::playsText(qsizetype index) const
{
    // value() gives 0 for an index out of range, which ends as an empty text just like a count of
    // zero.
    const qint64 plays = plays_.value(index);
    return plays > 0 ? l10n::L().countPlays(_num(plays)) : QString();
}

QSize TopSongs::sizeHint() const
{
    return QSize(kWidth, SectionTitle::kHeight + kTitleGap + int(plays_.size() * TopSongLook::kHeight));
}

void TopSongs::resizeEvent(QResizeEvent*)
{
    title_->setGeometry(0, 0, width(), SectionTitle::kHeight);
    const int top = SectionTitle::kHeight + kTitleGap;
    rows_->setGeometry(0, top, width(), int(plays_.size() * TopSongLook::kHeight));
}

}  // namespace profile
