/*
 * Supplies TrackRows with the rows to draw by mapping each table index through shown_ to a row of
 * the shared data. With nothing shown, it stands in a single row that carries the empty line.
 */
#include "pages/playlist/playlist_table.h"

#include <QPainter>

#include "pages/playlist/theme_playlist_tokens.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace playlist {

PlaylistTable::PlaylistTable(AppState& app, PaintedList* list) : TrackRows(app, list, PlRowLook::look()) {}

void PlaylistTable::setRows(std::shared_ptr<const PlaylistData> data, QList<int> shown, QString emptyLine)
{
    data_ = std::move(data);
    shown_ = std::move(shown);
    emptyLine_ = std::move(emptyLine);
    dropRows();
}

QList<PlaylistRow> PlaylistTable::rows() const
{
    QList<PlaylistRow> rows;
    rows.reserve(shown_.size());
    // The indices must come from the same data that setRows() received with them.
    for (int i : shown_) rows << data_->rows[i];
    return rows;
}

// One row remains for the empty line; isTrack(0) is then false, so rowName() returns that line.
int PlaylistTable::rowCount() const { return shown_.isEmpty() ? 1 : int(shown_.size()); }

TrackRowItem PlaylistTable::itemAt(int index) const
{
    // The number is the position in the table, so it restarts at 1 under a filter or sort.
    const PlaylistRow& shown = row(index);
    return TrackRowItem::of(shown.track, index + 1, shown.added);
}

QString PlaylistTable::rowName(int index) const { return isTrack(index) ? TrackRows::rowName(index) : emptyLine_; }

void PlaylistTable::paintRow(QPainter& painter, const RowPaint& row)
{
    if (!shown_.isEmpty()) {
        TrackRows::paintRow(painter, row);
        return;
    }
    const theme::Tx line = theme::tx(emptyLine_, 14, theme::Ts().w(500).c(theme::playlist::emptyLine));
    line.paint(painter, QRectF(PlRowLook::kInset, 0, std::max(1.0, row.size.width() - 2 * PlRowLook::kInset),
                               PlRowLook::kHeight));
}

}  // namespace playlist
