#include "pages/profile/top_songs.h"

#include <QPainter>
#include <cmath>

#include "l10n/l10n.h"
#include "pages/common/source_helpers.h"
#include "pages/profile/profile_numbers.h"
#include "pages/profile/theme_profile_tokens.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "ui/cover.h"
#include "ui/menu.h"
#include "ui/row_index.h"
#include "ui/section_title.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/track_menu.h"

namespace profile {

namespace {

constexpr double topSongTitleSize = 14;
constexpr double topSongArtistsSize = 12;
constexpr double topSongPlaysSize = 13;
constexpr double topSongLineGap = 2;

theme::Tx topSongTitle(const QString& name, bool current, bool unavailable)
{
    const QColor color = unavailable ? theme::profile::rowUnavailable
                         : current   ? theme::accent
                                     : theme::profile::rowTitle;
    return theme::tx(name, topSongTitleSize, theme::Ts().w(700).c(color));
}

theme::Tx topSongArtists(const QString& artists)
{
    return theme::tx(artists, topSongArtistsSize, theme::Ts().w(500).c(theme::profile::rowArtists));
}

}  // namespace

// ---- TopSongRow ------------------------------------------------------------------

TopSongRow::TopSongRow(AppState& app, QList<data::Track> items, qsizetype index, qint64 plays, QString name,
                       QWidget* parent)
    : Tap(parent),
      app_(app),
      items_(std::move(items)),
      index_(index),
      plays_(plays),
      name_(std::move(name)),
      fill_(this,
            {.rest = theme::colors::clear, .hover = theme::profile::rowHover, .selected = theme::profile::rowCurrent},
            theme::profile::rowFillMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(item().name);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A single click on the row does nothing; the cursor says so.
    setCursorShape(Qt::ArrowCursor);
    cover_ = new CoverArt(this);
    cover_->setUrl(item().imageUrl);
    std::function<void()> onIndexTap;
    if (!unavailable()) {
        onIndexTap = [this] { play(); };
        setOnDoubleTap([this] { play(); });
    }
    index_view_ = new RowIndex(int(index_ + 1), false, false, false, kIndex, Qt::AlignCenter, std::move(onIndexTap),
                               std::nullopt, this);
    setOnSecondaryTap(
        [this](QPoint windowPos) { menu::showMenu(this, windowPos, menus::trackMenu(this, app_, item())); });
    binding_ = new StateBinding(this, app_, StateArea::playback | StateArea::queue, [this] { refresh(); });
    binding_->refreshNow();
}

TopSongRow::~TopSongRow() { delete cover_; }

bool TopSongRow::unavailable() const { return play_from_list::unavailable(item()); }

QString TopSongRow::playsText() const { return plays_ > 0 ? l10n::L().countPlays(_num(plays_)) : QString(); }

void TopSongRow::play() { play_from_list::play(app_, items_, index_, name_); }

void TopSongRow::refresh()
{
    current_ = app_.track().key() == item().key();
    follow();
    update();
}

void TopSongRow::follow()
{
    // Every row lights up under the pointer; only an available one offers
    // its play icon.
    fill_.follow({.hovered = hovered(), .selected = current_});
    index_view_->setStates(hovered() && !unavailable(), current_, app_.playing());
}

void TopSongRow::onStatesChanged()
{
    follow();
    update();
}

QSize TopSongRow::sizeHint() const { return QSize(TopSongs::kWidth, kHeight); }

void TopSongRow::resizeEvent(QResizeEvent*)
{
    const QSize index = index_view_->sizeHint();
    index_view_->setGeometry(int(kInset), (height() - index.height()) / 2, int(kIndex), index.height());
}

void TopSongRow::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(theme::profile::rowRadius).fill(fill_.value()).paint(painter, rect);

    const QRectF cover(kInset + kIndex + kGap, (height() - kCover) / 2, kCover, kCover);
    if (cover_->url().isEmpty())
        theme::squircle(theme::profile::rowCoverRadius).fill(theme::profile::coverPlaceholder).paint(painter, cover);
    else
        cover_->paint(painter, cover, theme::profile::rowCoverRadius);

    const QString plays = playsText();
    const theme::Tx count =
        theme::tx(plays, topSongPlaysSize, theme::Ts().w(600).c(theme::profile::rowPlays).tnum(), {1, Qt::AlignRight});
    // The count keeps its column, wider where its language's words need it.
    const double playsWidth = std::max(kPlays, std::ceil(count.sizeFor(1e6).width()));
    const double right = width() - kInset - (plays.isEmpty() ? 0.0 : playsWidth + kGap);
    const double left = cover.right() + kGap;
    const double textWidth = std::max(1.0, right - left);
    const theme::Tx title = topSongTitle(item().name, current_, unavailable());
    const theme::Tx artists = topSongArtists(item().artists);
    const double top = (height() - title.lineHeight() - topSongLineGap - artists.lineHeight()) / 2;
    title.paint(painter, QRectF(left, top, textWidth, title.lineHeight()));
    artists.paint(painter, QRectF(left, top + title.lineHeight() + topSongLineGap, textWidth, artists.lineHeight()));
    if (plays.isEmpty()) return;
    const double h = count.lineHeight();
    count.paint(painter, QRectF(width() - kInset - playsWidth, (height() - h) / 2, playsWidth, h));
}

// ---- TopSongs --------------------------------------------------------------------

TopSongs::TopSongs(AppState& app, const QString& sourceId, const Profile& profile, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(kWidth);
    const QString shown = profile.topTracksTitle.isEmpty() ? l10n::L().profileMostPlayed() : profile.topTracksTitle;
    title_ = new SectionTitle(shown, {}, std::nullopt, this);
    QList<Track> tracks;
    for (const ProfileTopTrack& entry : profile.topTracks) tracks << entry.track;
    const QList<data::Track> items = remote::_tracks(tracks, sourceId);
    // The queue is named by the source's title as sent, also when it is empty.
    for (qsizetype i = 0; i < items.size(); ++i)
        rows_ << new TopSongRow(app, items, i, profile.topTracks.at(i).plays, profile.topTracksTitle, this);
    setFixedHeight(sizeHint().height());
}

QSize TopSongs::sizeHint() const
{
    return QSize(kWidth, SectionTitle::kHeight + kTitleGap + int(rows_.size()) * TopSongRow::kHeight);
}

void TopSongs::resizeEvent(QResizeEvent*)
{
    title_->setGeometry(0, 0, width(), SectionTitle::kHeight);
    int y = SectionTitle::kHeight + kTitleGap;
    for (TopSongRow* row : rows_) {
        row->setGeometry(0, y, width(), TopSongRow::kHeight);
        y += TopSongRow::kHeight;
    }
}

}  // namespace profile
