/*
 * Lays out two columns, a card for the latest release and a titled list of top tracks, and works
 * out how tall they are together. The card is made once in the constructor, while the title and
 * rows of the list are thrown away and made anew on each expand or collapse. The expanded flag
 * lives outside the widget, behind a pointer that must outlive it. A flip writes the flag first,
 * then rebuilds, places the new widgets and at last tells the owner, so the owner measures the new
 * rows.
 */
#include "pages/artist/artist_top.h"

#include "l10n/app_localizations.h"
#include "pages/artist/hot_row_look.h"
#include "pages/artist/latest_card.h"
#include "state/app_state.h"
#include "ui/section_title.h"
#include "ui/track_row_host.h"

namespace artist {

Top::Top(AppState& app, ArtistData data, bool* expanded, std::function<void()> onHeight, QWidget* parent)
    : QWidget(parent), app_(app), data_(std::move(data)), expanded_(expanded), onHeight_(std::move(onHeight))
{
    const AppLocalizations& l = AppLocalizations::of(this);
    if (data_.latest) {
        latestTitle_ = new SectionTitle(l.artistLatestRelease(), {}, std::nullopt, this);
        const ArtistDisc disc = *data_.latest;
        // Both callbacks copy what they need from disc, which ends with this block.
        latest_ = new LatestCard(
            disc, [this, route = disc.route] { app_.go(route); },
            [this, play = disc.onPlay] {
                if (play) play(app_);
            },
            this);
    }
    buildRows();
}

void Top::buildRows()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    delete hotTitle_;
    hotTitle_ = nullptr;
    delete rows_;
    rows_ = nullptr;
    // The pointers are already null here, so without tracks heightFor() and place() skip this
    // column.
    if (data_.hotTracks.isEmpty()) return;

    const bool toggles = data_.hotTracks.size() > kCollapsed;
    std::optional<QString> action;
    std::function<void()> flip;
    if (toggles) {
        action = *expanded_ ? l.actionCollapse() : l.actionAll();
        flip = [this] {
            *expanded_ = !*expanded_;
            // The title's own link is replaced; do it after its tap returns.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    buildRows();
                    place();
                    if (onHeight_) onHeight_();
                },
                Qt::QueuedConnection);
        };
    }
    hotTitle_ = new SectionTitle(l.artistHotTracks(), flip, action, this);
    hotTitle_->show();
    // With 3 tracks all 3 show even if the flag is false; with 6 it is 5 collapsed and 6 expanded.
    const qsizetype shown = *expanded_ || !toggles ? data_.hotTracks.size() : kCollapsed;
    rows_ = new TrackRowHost(app_, HotRowLook::look(), data_.hotTracks, 0, shown, HotRowLook::kGap, this);
    rows_->setOnPlay([this](qsizetype index) { playRow(int(index)); });
    rows_->show();
}

void Top::playRow(int index)
{
    if (index < 0 || index >= data_.hotTracks.size()) return;
    // A tap on the current track toggles playback instead of starting the list over.
    if (data_.hotTracks.at(index).key() == app_.track().key()) {
        app_.togglePlay();
        return;
    }
    app_.playList(data_.hotTracks, QString(), AppLocalizations::of(this).artistHotTracksOf(data_.name), std::nullopt,
                  index);
}

// The taller column decides. Each row counts with a gap after it, the last one too; place() uses
// the same sum, so change both together.
int Top::heightFor(int width) const
{
    Q_UNUSED(width);
    int latest = 0;
    if (latest_) latest = SectionTitle::kHeight + kTitleGap + latest_->sizeHint().height();
    int hot = 0;
    if (hotTitle_)
        hot = SectionTitle::kHeight + kTitleGap +
              int((rows_ ? rows_->count() : 0) * (HotRowLook::kHeight + HotRowLook::kGap));
    return std::max(latest, hot);
}

void Top::resizeEvent(QResizeEvent*) { place(); }

void Top::place()
{
    const int w = std::max(1, width());
    int hotLeft = 0;
    if (latest_) {
        latestTitle_->setGeometry(0, 0, kLatestColumn, SectionTitle::kHeight);
        latest_->setGeometry(0, SectionTitle::kHeight + kTitleGap - int(LatestCard::kRise), kLatestColumn,
                             latest_->sizeHint().height());
        hotLeft = kLatestColumn + kColumnGap;
    }
    // At 1000 px with a card the tracks start at 400 + 56 = 456 and get 544.
    const int hotWidth = std::max(1, w - hotLeft);
    if (hotTitle_) hotTitle_->setGeometry(hotLeft, 0, hotWidth, SectionTitle::kHeight);
    if (rows_)
        rows_->setGeometry(hotLeft, SectionTitle::kHeight + kTitleGap, hotWidth,
                           int(rows_->count() * (HotRowLook::kHeight + HotRowLook::kGap)));
}

}  // namespace artist
