#include "pages/library/songs_delegate.h"

#include <QFontMetricsF>
#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/library/songs_body.h"
#include "pages/library/theme_library_tokens.h"
#include "ui/elision_report.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace library {

namespace {

struct HeadingLayout : RowLayout {
    QString title;
    QString count;
    QPointF titleAt;
    QPointF countAt;
};

theme::TextStyle headingStyle() { return theme::ts(12, theme::Ts().w(500).c(theme::songs::muted)); }

constexpr double kHeadingInset = 8;
constexpr double kHeadingAbove = 22;
constexpr double kHeadingBelow = 17;

}  // namespace

double SongsBody::headingHeight(bool first)
{
    return (first ? 0 : kHeadingAbove) + QFontMetricsF(headingStyle().font).height() + kHeadingBelow;
}

SongsDelegate::SongsDelegate(AppState& app, PaintedList* list)
    : app_(app), list_(list), model_(std::make_shared<SongsModel>())
{}

void SongsDelegate::setModel(std::shared_ptr<const SongsModel> model)
{
    model_ = std::move(model);
    cells_.clear();
    texts_.clear();
    hovered_ = -1;
}

int SongsDelegate::rowCount() const { return int(model_->entries.size()); }

double SongsDelegate::rowHeightAt(int index) const
{
    const SongEntry& entry = model_->entries[index];
    return entry.heading() ? SongsBody::headingHeight(entry.first) : SongRowView::kHeight;
}

SongRowState SongsDelegate::stateOf(int entry) const
{
    if (entry < 0 || entry >= model_->entries.size() || model_->entries[entry].heading()) return {};
    const QString& key = model_->keys[model_->trackOf(model_->entries[entry])];
    return {key == currentKey_, liked_.contains(key), playing_};
}

const TrackRowCell* SongsDelegate::cellOf(int entry) const
{
    const auto it = cells_.find(entry);
    return it == cells_.end() ? nullptr : it->second.get();
}

std::unique_ptr<TrackRowCell> SongsDelegate::makeCell(int entry, bool liked)
{
    QPointer<PaintedList> list(list_);
    return std::make_unique<TrackRowCell>(
        list_->viewport(),
        [list, entry] {
            if (list) list->updateRow(entry);
        },
        playing_, liked);
}

void SongsDelegate::setStates(QString currentKey, QSet<QString> liked, bool playing)
{
    const QSet<QString> before = std::exchange(liked_, std::move(liked));
    const QString wasCurrent = std::exchange(currentKey_, std::move(currentKey));
    playing_ = playing;
    const auto [first, last] = list_->visibleRows();
    for (int entry = first; entry <= last; ++entry) {
        if (model_->entries[entry].heading()) continue;
        const QString& key = model_->keys[model_->trackOf(model_->entries[entry])];
        const bool likedBefore = before.contains(key);
        const bool changed = likedBefore != liked_.contains(key);
        // The row moves from how it was drawn: its old heart included.
        if (changed && !cells_.count(entry)) cells_.emplace(entry, makeCell(entry, likedBefore));
        if (changed || key == wasCurrent || key == currentKey_ || cells_.count(entry)) sync(entry);
    }
}

void SongsDelegate::setHovered(int previous, int now)
{
    hovered_ = now;
    sync(previous);
    sync(now);
}

void SongsDelegate::sync(int entry, bool force)
{
    if (entry < 0 || entry >= model_->entries.size() || model_->entries[entry].heading()) return;
    const SongRowState state = stateOf(entry);
    const bool hovered = entry == hovered_;
    auto it = cells_.find(entry);
    if (it == cells_.end()) {
        if (!force && !hovered && !state.current) return;
        it = cells_.emplace(entry, makeCell(entry, state.liked)).first;
    }
    TrackRowCell& cell = *it->second;
    cell.index.update(hovered, state.current, state.playing);
    cell.fill.animateTo(hovered || state.current ? 1 : 0, theme::songs::rowFillMs);
    cell.heart.animateTo(hovered || state.liked ? 1 : 0, theme::heart_small::fadeMs, motion::Curve::linear());
    if (cell.liked != state.liked) {
        cell.liked = state.liked;
        cell.pop.start(state.liked);
    }
    list_->updateRow(entry);
}

std::unique_ptr<RowLayout> SongsDelegate::layoutRow(int index, QSizeF size)
{
    const SongEntry& entry = model_->entries[index];
    if (entry.heading()) {
        auto layout = std::make_unique<HeadingLayout>();
        const SongMonth& month = model_->groups[entry.group].month;
        const QFontMetricsF metrics(headingStyle().font);
        const double baseline = (entry.first ? 0 : kHeadingAbove) + metrics.ascent();
        const double room = std::max(0.0, size.width() - 2 * kHeadingInset);
        layout->count = theme::elidedText(metrics, month.count, room);
        const double countWidth = metrics.horizontalAdvance(layout->count);
        layout->countAt = QPointF(size.width() - kHeadingInset - countWidth, baseline);
        layout->title = theme::elidedText(metrics, month.title, std::max(0.0, room - countWidth - 12));
        layout->titleAt = QPointF(kHeadingInset, baseline);
        return layout;
    }
    const int track = model_->trackOf(entry);
    auto layout =
        SongRowView::layout(app_, model_->rowOf(entry), model_->sortedAt(track), size, list_->viewport(), &texts_);
    // A liked heart pops as its row first shows.
    if (liked_.contains(model_->keys[track])) {
        sync(index, true);
        cells_.at(index)->pop.start(true);
    }
    return layout;
}

void SongsDelegate::paintRow(QPainter& painter, const RowPaint& row)
{
    const SongEntry& entry = model_->entries[row.index];
    if (entry.heading()) {
        const auto* layout = static_cast<const HeadingLayout*>(row.layout);
        painter.setFont(headingStyle().font);
        painter.setPen(theme::songs::muted);
        painter.drawText(layout->titleAt, layout->title);
        painter.drawText(layout->countAt, layout->count);
        return;
    }
    const SongRowState state = stateOf(row.index);
    // A row that scrolled in while current or under the pointer gets its motion.
    if (!cells_.count(row.index) && (row.hovered || state.current)) sync(row.index);
    auto it = cells_.find(row.index);
    TrackRowCell* cell = it == cells_.end() ? nullptr : it->second.get();
    SongRowView::paint(painter, row, *static_cast<const SongRowLayout*>(row.layout), model_->rowOf(entry), state, cell);
    if (cell && cell->settled() && !row.hovered && !state.current && cell->heart.value() == (state.liked ? 1 : 0))
        cells_.erase(it);
}

QString SongsDelegate::rowName(int index) const
{
    const SongEntry& entry = model_->entries[index];
    return entry.heading() ? model_->groups[entry.group].month.title : model_->rowOf(entry).title;
}

QString SongsDelegate::spanName(int index, const RowLayout& layout, int span) const
{
    if (model_->entries[index].heading()) return {};
    const auto& row = static_cast<const SongRowLayout&>(layout);
    const SongRowState state = stateOf(index);
    return track_row::spanName(AppLocalizations::of(list_), layout, span, row.playSpan, row.heartSpan, state.current,
                               state.playing, state.liked);
}

std::optional<RowLook> SongsDelegate::restingLook(const RowPaint& row) const
{
    const SongEntry& entry = model_->entries[row.index];
    if (entry.heading()) return RowLook{};
    if (row.hovered || cells_.count(row.index)) return std::nullopt;
    const SongRowState state = stateOf(row.index);
    if (state.current) return std::nullopt;
    const ImageSlot& cover = static_cast<const SongRowLayout*>(row.layout)->cover.slot();
    const bool failed = cover.state() == ImageSlot::State::failed;
    return RowLook{failed ? 0 : cover.pixmap().cacheKey(), (failed ? 2 : 0) | (state.liked ? 1 : 0)};
}

}  // namespace library
