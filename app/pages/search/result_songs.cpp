/*
 * Shows the first few song results as a painted list that is as tall as its rows and leaves
 * scrolling to the page around it. The constructor turns the tracks into rows held by the
 * delegate, then wires taps to playback, likes, links and the track menu. Every row shares one
 * list of all the tracks, so playing a row hands over the whole result and not just what is
 * visible. State changes come back through refresh(), which tells the delegate what is current,
 * liked and playing.
 */
#include "pages/search/result_songs.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "pages/search/theme_search_tokens.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "ui/heart_small.h"
#include "ui/menu.h"
#include "ui/state_binding.h"
#include "ui/theme.h"
#include "ui/track_menu.h"
#include "ui/track_rows.h"

namespace search_results {

// The measurements and styles the delegate hands to TrackRows; the column order here is the order
// across the row.
track_row::Look SongList::look()
{
    using theme::Ts;
    using track_row::Column;
    track_row::Look look;
    look.height = kHeight;
    look.inset = kInset;
    // The duration ends 2 px inside the row's inset.
    look.trailInset = kInset + kTrail;
    // The names take five eighths of the room between the cover and the
    // year's cell, the album the rest; a cut album keeps the gap before the year.
    look.columns = {
        {Column::cover, kCover + kGap, 1, 0, kGap},
        {Column::names, 0, 5},
        {Column::album, 0, 3, kGap},
        {Column::year, kGap + kYearCell, 1, kGap},
        {Column::like, heart_small::kBox},
        {Column::duration, kHeartGap + kDurationCell, 1, kHeartGap},
    };
    look.fill = theme::search::rowFill;
    look.fillRadius = theme::search::songRadius;
    look.fillMs = theme::search::rowFillMs;
    look.coverRadius = theme::search::coverRadius;
    look.coverFailed = QColor::fromRgba(theme::P.surface2);
    look.coverPlays = true;
    look.plate = theme::search::overlay;
    look.plateIcon = theme::search::overlayIcon;
    look.plateIconSize = 16;
    look.title = theme::ts(15, Ts().w(700).f(theme::F::semi).c(theme::search::title));
    look.names = theme::ts(13, Ts().w(500).c(theme::search::names));
    look.muted = theme::ts(13, Ts().w(500).c(theme::search::muted));
    look.digits = theme::ts(13, Ts().w(500).c(theme::search::muted).tnum());
    look.titleGap = 3;
    // An unavailable song is faded and offers no play overlay and no heart.
    look.unavailableOpacity = 0.4;
    look.unavailableHidesHeart = true;
    look.playTaps = true;
    look.likeTaps = true;
    return look;
}

// Supplies the rows to the shared track painting. The constructor of SongList fills rows before it
// hands the delegate over.
class SongList::Delegate : public TrackRows {
public:
    Delegate(AppState& app, PaintedList* list) : TrackRows(app, list, SongList::look()) {}

    QList<SongRow> rows;

    int rowCount() const override { return int(rows.size()); }

    bool unavailable(int index) const
    {
        // The inner track may be null; such a row counts as available.
        const data::Track& track = rows[index].track;
        return track.track && track.track->unavailable;
    }

protected:
    bool isTrack(int) const override { return true; }
    // Numbers start at 1, so row 0 is numbered 1.
    TrackRowItem itemAt(int index) const override { return TrackRowItem::of(rows[index].track, index + 1); }
};

SongList::SongList(AppState& app, QList<data::Track> tracks, int n, QString queueName,
                   std::function<void(const SearchHit&)> onHit, QWidget* parent)
    : PaintedList(kHeight, parent), app_(app)
{
    setObjectName(QStringLiteral("search_songs"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto delegate = std::make_unique<Delegate>(app, this);
    // The list takes over ownership below, so this plain pointer is kept for later access to the
    // rows.
    delegate_ = delegate.get();
    auto all = std::make_shared<const QList<data::Track>>(std::move(tracks));
    // Keeps the count within the list: with 6 tracks, an n of 10 shows 6 and an n of -1 shows
    // none.
    const int shown = std::clamp(n, 0, int(all->size()));
    for (int i = 0; i < shown; ++i) {
        const data::Track& track = (*all)[i];
        std::function<void()> hit;
        // The hit is built now and copied into the callback, so it does not depend on the track
        // later. Without an inner track or a listener, hit stays empty and play() skips it.
        if (track.track && onHit) {
            const SearchHit searchHit = SearchHit::ofTrack(*track.track);
            hit = [onHit, searchHit] { onHit(searchHit); };
        }
        delegate_->rows.append(SongRow{track, all, queueName, std::move(hit)});
    }
    setDelegate(std::move(delegate));
    setFadeIn(true, FadeIn::kDy, theme::search::songStepMs);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read once the delegate and its rows are in place, as the height is meant to hold them all.
    setFixedHeight(int(std::ceil(contentHeight())));

    connect(this, &PaintedList::hoveredRowChanged, this,
            [this](int previous, int now) { delegate_->setHovered(previous, now); });
    setOnDoubleTap([this](int index) { play(index); });
    setOnRowAction([this](int index, RowAction action) {
        // Every action other than play toggles the like.
        if (action == RowAction::play)
            play(index);
        else
            app_.toggleLike(delegate_->rows[index].track);
    });
    setOnLinkTap([this](int, const QString& route) { app_.open(route); });
    setOnSecondaryTap([this](int index, QPoint at) {
        menu::showMenu(this, at, menus::trackMenu(this, app_, delegate_->rows[index].track));
    });
    // Set up last, since refresh() reaches through delegate_.
    binding_ =
        new StateBinding(this, app_, StateArea::playback | StateArea::queue | StateArea::likes, [this] { refresh(); });
    binding_->refreshNow();
}

SongList::~SongList() = default;

int SongList::shownRows() const { return int(delegate_->rows.size()); }

const SongRow& SongList::rowAt(int index) const { return delegate_->rows[index]; }

int SongList::heightForWidth(int) const { return int(std::ceil(contentHeight())); }

QSize SongList::sizeHint() const { return QSize(600, heightForWidth(600)); }

void SongList::wheelEvent(QWheelEvent* event)
{
    // The list has no scrolling of its own, so the wheel goes to the vertical bar of the nearest
    // enclosing scroll area. The search starts at the parent, so the list cannot find itself. With
    // no such area the event is ignored and left to Qt's usual propagation.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* outer = qobject_cast<QAbstractScrollArea*>(up)) {
            QCoreApplication::sendEvent(outer->verticalScrollBar(), event);
            return;
        }
    }
    event->ignore();
}

void SongList::refresh() { delegate_->setStates(app_.track().key(), app_.liked(), app_.playing()); }

void SongList::play(int index)
{
    // The range is checked first because unavailable() indexes the rows unchecked.
    if (index < 0 || index >= delegate_->rows.size() || delegate_->unavailable(index)) return;
    // A copy, so the track list and the callback stay alive through the call even if the rows
    // change. Whether the song is current is settled before playing, which can make it so; playing
    // the current song again reports no hit.
    const SongRow row = delegate_->rows[index];
    const bool current = row.track.key() == app_.track().key();
    // Row i shows the list's track i.
    play_from_list::play(app_, *row.list, index, row.queueName);
    if (!current && row.onHit) row.onHit();
}

}  // namespace search_results
