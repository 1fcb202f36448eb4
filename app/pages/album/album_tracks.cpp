#include "pages/album/album_tracks.h"

#include <QPainter>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "pages/album/theme_album_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"

namespace album {

namespace {

constexpr double kAlbumFooterLineHeight = 1.67;

// One line of the footer; each line is cut with an ellipsis rather than wrapped.
theme::Tx albumFooterLine(const QString& line)
{
    return theme::tx(line, 12, theme::Ts().w(500).c(theme::album::_faint).h(kAlbumFooterLineHeight));
}

}  // namespace

AlbumTracks::AlbumTracks(PaintedList* list) : list_(list) {}

void AlbumTracks::setTracks(QList<data::Track> tracks, QString footer)
{
    tracks_ = std::move(tracks);
    keys_.clear();
    keys_.reserve(tracks_.size());
    for (const data::Track& t : tracks_) keys_ << t.key();
    footer_ = std::move(footer);
    cells_.clear();
    hovered_ = -1;
}

int AlbumTracks::rowCount() const { return int(tracks_.size()) + 1; }

double AlbumTracks::footerHeight(const QString& footer)
{
    const double lines = footer.isEmpty() ? 0 : double(footer.count(u'\n') + 1);
    return kFooterGap - kRowGap + lines * albumFooterLine(footer).lineHeight();
}

double AlbumTracks::rowHeightAt(int index) const
{
    return isFooter(index) ? footerHeight(footer_) : AlbumTrackRow::kHeight + kRowGap;
}

AlbumTrackState AlbumTracks::stateOf(int index) const
{
    if (index < 0 || index >= tracks_.size()) return {};
    const QString& key = keys_[index];
    return {key == currentKey_, liked_.contains(key), playing_, index == hovered_};
}

const TrackRowCell* AlbumTracks::cellOf(int index) const
{
    const auto it = cells_.find(index);
    return it == cells_.end() ? nullptr : it->second.get();
}

TrackRowCell& AlbumTracks::cell(int index)
{
    auto it = cells_.find(index);
    if (it == cells_.end()) {
        QPointer<PaintedList> list(list_);
        const AlbumTrackState state = stateOf(index);
        auto made = std::make_unique<TrackRowCell>(
            list_->viewport(),
            [list, index] {
                if (list) list->updateRow(index);
            },
            false, state.liked);
        // A row drawn for the first time shows its state at once.
        made->index.update(state.hovered, state.current, state.playing);
        made->fill.set(AlbumTrackRow::fillOf(state));
        it = cells_.emplace(index, std::move(made)).first;
    }
    return *it->second;
}

void AlbumTracks::setStates(QString currentKey, QSet<QString> liked, bool playing)
{
    currentKey_ = std::move(currentKey);
    liked_ = std::move(liked);
    playing_ = playing;
    for (const auto& [index, made] : cells_) {
        Q_UNUSED(made);
        sync(index);
    }
}

void AlbumTracks::setHovered(int previous, int now)
{
    hovered_ = now;
    if (cells_.count(previous)) sync(previous);
    if (now >= 0 && now < tracks_.size()) sync(now);
}

void AlbumTracks::sync(int index)
{
    if (index < 0 || index >= tracks_.size()) return;
    const AlbumTrackState state = stateOf(index);
    TrackRowCell& row = cell(index);
    row.index.update(state.hovered, state.current, state.playing);
    row.fill.animateTo(AlbumTrackRow::fillOf(state), theme::album::hoverMs);
    row.heart.animateTo(state.hovered || state.liked ? 1 : 0, theme::heart_small::fadeMs, motion::Curve::linear());
    if (row.liked != state.liked) {
        row.liked = state.liked;
        row.pop.start(state.liked);
    }
    list_->updateRow(index);
}

std::unique_ptr<RowLayout> AlbumTracks::layoutRow(int index, QSizeF size)
{
    if (isFooter(index)) return std::make_unique<RowLayout>();
    return AlbumTrackRow::layout(tracks_[index], size.width());
}

QString AlbumTracks::rowName(int index) const { return isFooter(index) ? footer_ : tracks_[index].name; }

QString AlbumTracks::spanName(int index, const RowLayout& layout, int span) const
{
    if (isFooter(index)) return {};
    const auto& row = static_cast<const AlbumTrackLayout&>(layout);
    const AlbumTrackState state = stateOf(index);
    return track_row::spanName(AppLocalizations::of(list_), layout, span, row.playSpan, row.heartSpan, state.current,
                               state.playing, state.liked);
}

void AlbumTracks::paintRow(QPainter& painter, const RowPaint& row)
{
    if (isFooter(row.index)) {
        if (footer_.isEmpty()) return;
        double top = kFooterGap - kRowGap;
        const double width = std::max(1.0, row.size.width() - 2 * AlbumTrackRow::kInset);
        for (const QString& line : footer_.split(u'\n')) {
            const theme::Tx text = albumFooterLine(line);
            text.paint(painter, QRectF(AlbumTrackRow::kInset, top, width, text.lineHeight()));
            top += text.lineHeight();
        }
        return;
    }
    TrackRowCell& made = cell(row.index);
    AlbumTrackRow::paint(painter, row, *static_cast<const AlbumTrackLayout*>(row.layout), stateOf(row.index), made);
}

}  // namespace album
