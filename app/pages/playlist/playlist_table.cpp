#include "pages/playlist/playlist_table.h"

#include <QPainter>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "pages/playlist/playlist_rows.h"
#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace playlist {

PlaylistTable::PlaylistTable(AppState& app, PaintedList* list) : app_(app), list_(list) {}

void PlaylistTable::setRows(std::shared_ptr<const PlaylistData> data, QList<int> shown, QString emptyLine)
{
    data_ = std::move(data);
    shown_ = std::move(shown);
    emptyLine_ = std::move(emptyLine);
    cells_.clear();
    hovered_ = -1;
}

QList<PlaylistRow> PlaylistTable::rows() const
{
    QList<PlaylistRow> rows;
    rows.reserve(shown_.size());
    for (int i : shown_) rows << data_->rows[i];
    return rows;
}

int PlaylistTable::rowCount() const { return shown_.isEmpty() ? 1 : int(shown_.size()); }

PlRowState PlaylistTable::stateOf(int index) const
{
    if (index < 0 || index >= shown_.size()) return {};
    const data::Track& track = row(index).track;
    const QString key = track.key();
    return {key == currentKey_, liked_.contains(key), playing_, index == hovered_, unavailable(track)};
}

const TrackRowCell* PlaylistTable::cellOf(int index) const
{
    const auto it = cells_.find(index);
    return it == cells_.end() ? nullptr : it->second.get();
}

TrackRowCell& PlaylistTable::cell(int index)
{
    auto it = cells_.find(index);
    if (it == cells_.end()) {
        QPointer<PaintedList> list(list_);
        const PlRowState state = stateOf(index);
        auto made = std::make_unique<TrackRowCell>(
            list_->viewport(),
            [list, index] {
                if (list) list->updateRow(index);
            },
            false, state.liked);
        // A row drawn for the first time shows its state at once.
        made->index.update(state.hovered && !state.unavailable, state.current, state.playing);
        made->fill.set(PlRowView::fillOf(state));
        it = cells_.emplace(index, std::move(made)).first;
    }
    return *it->second;
}

void PlaylistTable::setStates(QString currentKey, QSet<QString> liked, bool playing)
{
    currentKey_ = std::move(currentKey);
    liked_ = std::move(liked);
    playing_ = playing;
    for (const auto& [index, made] : cells_) {
        Q_UNUSED(made);
        sync(index);
    }
}

void PlaylistTable::setHovered(int previous, int now)
{
    hovered_ = now;
    if (cells_.count(previous)) sync(previous);
    if (now >= 0 && now < shown_.size()) sync(now);
}

void PlaylistTable::sync(int index)
{
    if (index < 0 || index >= shown_.size()) return;
    const PlRowState state = stateOf(index);
    TrackRowCell& row = cell(index);
    row.index.update(state.hovered && !state.unavailable, state.current, state.playing);
    row.fill.animateTo(PlRowView::fillOf(state), theme::playlist::hoverMs);
    row.heart.animateTo(state.hovered || state.liked ? 1 : 0, theme::heart_small::fadeMs, motion::Curve::linear());
    if (row.liked != state.liked) {
        row.liked = state.liked;
        row.pop.start(state.liked);
    }
    list_->updateRow(index);
}

std::unique_ptr<RowLayout> PlaylistTable::layoutRow(int index, QSizeF size)
{
    if (index < 0 || index >= shown_.size()) return std::make_unique<RowLayout>();
    return PlRowView::layout(app_, row(index), size, list_->viewport());
}

QString PlaylistTable::rowName(int index) const
{
    return index >= 0 && index < shown_.size() ? row(index).track.name : emptyLine_;
}

QString PlaylistTable::spanName(int index, const RowLayout& layout, int span) const
{
    if (index < 0 || index >= shown_.size()) return {};
    const auto& drawn = static_cast<const PlRowLayout&>(layout);
    const PlRowState state = stateOf(index);
    return track_row::spanName(AppLocalizations::of(list_), layout, span, drawn.playSpan, drawn.heartSpan,
                               state.current, state.playing, state.liked);
}

void PlaylistTable::paintRow(QPainter& painter, const RowPaint& row)
{
    if (shown_.isEmpty()) {
        const theme::Tx line = theme::tx(emptyLine_, 14, theme::Ts().w(500).c(theme::playlist::emptyLine));
        line.paint(painter, QRectF(PlRowView::kInset, 0, std::max(1.0, row.size.width() - 2 * PlRowView::kInset),
                                   PlRowView::kHeight));
        return;
    }
    TrackRowCell& made = cell(row.index);
    PlRowView::paint(painter, row, *static_cast<const PlRowLayout*>(row.layout), stateOf(row.index), made);
}

}  // namespace playlist
