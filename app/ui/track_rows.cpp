/*
 * Keeps the states of a painted list's track rows and passes them to TrackRowView for layout and
 * painting. Liked and current are held by track key, the hover and the animated cells by row
 * index, and stateOf joins them for one row. New states enter through setStates and setHovered,
 * which move the cells by way of sync. A row at rest needs no cell: sync or paintRow makes one on
 * demand, and paintRow drops it once it has settled.
 */
#include "ui/track_rows.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/heart_small.h"
#include "ui/theme_player_tokens.h"

TrackRows::TrackRows(const AppState& app, PaintedList* list, track_row::Look look)
    : app_(app), list_(list), look_(std::move(look))
{}

QString TrackRows::keyAt(int index) const
{
    const TrackRowItem item = itemAt(index);
    return item.track ? item.track->key() : QString();
}

// Cells and the hover go by index, so after the rows change they would belong to other tracks. The
// liked and current keys name tracks and stay.
void TrackRows::dropRows()
{
    cells_.clear();
    texts_.clear();
    hovered_ = -1;
}

// An index out of range, such as -1 for no hovered row, gives a state with nothing set. The
// playing flag is the same for each track row, current or not.
TrackRowState TrackRows::stateOf(int index) const
{
    if (index < 0 || index >= rowCount() || !isTrack(index)) return {};
    const TrackRowItem item = itemAt(index);
    const QString key = keyAt(index);
    const bool unavailable = item.track->track && item.track->track->unavailable;
    return {key == currentKey_, liked_.contains(key), playing_, index == hovered_, unavailable};
}

const TrackRowCell* TrackRows::cellOf(int index) const
{
    const auto it = cells_.find(index);
    return it == cells_.end() ? nullptr : it->second.get();
}

std::unique_ptr<TrackRowCell> TrackRows::makeCell(int index, bool liked)
{
    // The cell's repaint callback may run after the list is gone; the guarded pointer is then null
    // and the call does nothing.
    QPointer<PaintedList> list(list_);
    return std::make_unique<TrackRowCell>(
        list_->viewport(),
        [list, index] {
            if (list) list->updateRow(index);
        },
        playing_, liked);
}

void TrackRows::setStates(QString currentKey, QSet<QString> liked, bool playing)
{
    const QSet<QString> before = std::exchange(liked_, std::move(liked));
    const QString wasCurrent = std::exchange(currentKey_, std::move(currentKey));
    playing_ = playing;
    // The rows in view, and those still moving out of sight.
    QSet<int> rows;
    const auto [first, last] = list_->visibleRows();
    for (int index = first; index <= last; ++index) rows.insert(index);
    for (const auto& [index, cell] : cells_) rows.insert(index);
    // The indices were gathered in a set of their own because this loop adds to cells_.
    for (int index : rows) {
        if (index < 0 || index >= rowCount() || !isTrack(index)) continue;
        const QString key = keyAt(index);
        const bool likedBefore = before.contains(key);
        const bool changed = likedBefore != liked_.contains(key);
        if (changed) {
            // The state as it is now but with the old like, so that relayoutHeart compares just
            // what the like changed.
            TrackRowState was = stateOf(index);
            was.liked = likedBefore;
            relayoutHeart(index, TrackRowView::heartShown(look_, was));
        }
        // The row moves from how it was drawn: its old heart included.
        if (changed && !cells_.count(index)) cells_.emplace(index, makeCell(index, likedBefore));
        // A changed row has a cell by now that still holds the old like, which is how sync notices
        // the change and starts the pop.
        if (changed || key == wasCurrent || key == currentKey_ || cells_.count(index)) sync(index);
    }
}

void TrackRows::relayoutHeart(int index, bool shownBefore)
{
    if (!look_.heartRoomWhileHidden || index < 0 || index >= rowCount() || !isTrack(index)) return;
    if (TrackRowView::heartShown(look_, stateOf(index)) != shownBefore) list_->relayoutRow(index);
}

void TrackRows::setHovered(int previous, int now)
{
    // Both hearts are read before hovered_ moves, as stateOf depends on it; the relayouts after it
    // compare against these values.
    const bool previousShown = TrackRowView::heartShown(look_, stateOf(previous));
    const bool nowShown = TrackRowView::heartShown(look_, stateOf(now));
    hovered_ = now;
    relayoutHeart(previous, previousShown);
    relayoutHeart(now, nowShown);
    sync(previous);
    sync(now);
    // The play plate fades in anew over each row the pointer enters.
    if (look_.coverPlays) {
        // This follows sync, which makes the cell of a row just entered. The row left loses its
        // plate at once, without a fade.
        if (auto it = cells_.find(previous); it != cells_.end()) it->second->plate.set(0);
        if (auto it = cells_.find(now); it != cells_.end() && !stateOf(now).unavailable) {
            it->second->plate.set(0);
            if (look_.plateMs > 0)
                it->second->plate.animateTo(1, look_.plateMs, motion::Curve::linear());
            else
                it->second->plate.set(1);
        }
    }
}

void TrackRows::sync(int index, bool force)
{
    if (index < 0 || index >= rowCount() || !isTrack(index)) return;
    const TrackRowState state = stateOf(index);
    auto it = cells_.find(index);
    if (it == cells_.end()) {
        // Without a cell the row is drawn at rest, so there is nothing to move unless the caller
        // forces a cell.
        if (!force && !state.hovered && !state.current) return;
        it = cells_.emplace(index, makeCell(index, state.liked)).first;
    }
    TrackRowCell& cell = *it->second;
    cell.index.update(state.hovered && !state.unavailable, state.current, state.playing);
    const double fill = TrackRowView::fillOf(look_, state);
    if (look_.fillMs > 0)
        cell.fill.animateTo(fill, look_.fillMs);
    else
        cell.fill.set(fill);
    const double heart = TrackRowView::heartShown(look_, state) ? 1 : 0;
    // A look that gives 0 overrides the theme's time, and the heart then jumps instead of fading.
    const int fadeMs = look_.heartFadeMs.value_or(theme::heart_small::fadeMs);
    if (fadeMs > 0)
        cell.heart.animateTo(heart, fadeMs, motion::Curve::linear());
    else
        cell.heart.set(heart);
    if (cell.liked != state.liked) {
        cell.liked = state.liked;
        cell.pop.start(state.liked);
    }
    list_->updateRow(index);
}

std::unique_ptr<RowLayout> TrackRows::layoutRow(int index, QSizeF size)
{
    if (!isTrack(index)) return PaintedListDelegate::layoutRow(index, size);
    auto layout = TrackRowView::layout(app_, look_, itemAt(index), size.width(), list_->viewport(), &texts_,
                                       TrackRowView::heartShown(look_, stateOf(index)));
    if (look_.popLikedOnShow && liked_.contains(keyAt(index))) {
        // A row at rest has no cell, so one is forced. It is made already liked, so sync starts no
        // pop and the next line does.
        sync(index, true);
        cells_.at(index)->pop.start(true);
    }
    return layout;
}

void TrackRows::paintRow(QPainter& painter, const RowPaint& row)
{
    if (!isTrack(row.index)) return;
    const TrackRowState state = stateOf(row.index);
    auto it = cells_.find(row.index);
    // A row that scrolled in while current or under the pointer shows its state at once.
    if (it == cells_.end() && (row.hovered || state.current)) {
        it = cells_.emplace(row.index, makeCell(row.index, state.liked)).first;
        TrackRowCell& made = *it->second;
        made.index.update(state.hovered && !state.unavailable, state.current, state.playing);
        made.fill.set(TrackRowView::fillOf(look_, state));
        made.heart.set(TrackRowView::heartShown(look_, state) ? 1 : 0);
        if (look_.coverPlays && state.hovered && !state.unavailable) made.plate.set(1);
    }
    TrackRowCell* cell = it == cells_.end() ? nullptr : it->second.get();
    TrackRowView::paint(painter, look_, row, *static_cast<const TrackRowLayout*>(row.layout), itemAt(row.index), state,
                        cell);
    // The cell goes only when the row would look the same without it. An unliked row the pointer
    // has left keeps its cell while its heart fades from 1, and loses it at 0.
    if (cell && cell->settled() && !row.hovered && !state.current && cell->heart.value() == (state.liked ? 1 : 0))
        cells_.erase(it);
}

std::optional<RowLook> TrackRows::restingLook(const RowPaint& row) const
{
    if (!isTrack(row.index) || row.hovered || cells_.count(row.index)) return std::nullopt;
    const TrackRowState state = stateOf(row.index);
    if (state.current) return std::nullopt;
    const ImageSlot& cover = static_cast<const TrackRowLayout*>(row.layout)->cover.slot();
    const bool failed = cover.state() == ImageSlot::State::failed;
    // A failed cover gives key 0, as a null pixmap does, so bit 2 tells them apart; bit 1 is the
    // like. A liked row with a failed cover gives 0 and 3.
    return RowLook{failed ? 0 : cover.pixmap().cacheKey(), (failed ? 2 : 0) | (state.liked ? 1 : 0)};
}

QString TrackRows::rowName(int index) const { return isTrack(index) ? itemAt(index).title : QString(); }

QString TrackRows::spanName(int index, const RowLayout& layout, int span) const
{
    if (!isTrack(index)) return {};
    const auto& row = static_cast<const TrackRowLayout&>(layout);
    const TrackRowState state = stateOf(index);
    return track_row::spanName(AppLocalizations::of(list_), layout, span, row.playSpan, row.heartSpan, state.current,
                               state.playing, state.liked);
}
