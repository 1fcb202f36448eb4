#pragma once

// The entries of the playlist's track table: the shown rows, each followed
// by a 4 px gap, or one line saying why there are none. It draws from the
// rows the page read at its last refresh.

#include <QList>
#include <QString>
#include <memory>

#include "pages/playlist/pl_row_look.h"
#include "pages/playlist/playlist_data.h"
#include "ui/track_rows.h"

class AppState;

namespace playlist {

class PlaylistTable : public TrackRows {
public:
    PlaylistTable(AppState& app, PaintedList* list);

    // The rows shown, as indices into the data's rows (or the line shown
    // without rows): the list must be reset after.
    void setRows(std::shared_ptr<const PlaylistData> data, QList<int> shown, QString emptyLine);

    int shownCount() const { return int(shown_.size()); }
    const PlaylistRow& row(int index) const { return data_->rows[shown_[index]]; }
    // The shown rows in table order (a copy).
    QList<PlaylistRow> rows() const;
    const QString& emptyLine() const { return emptyLine_; }

    int rowCount() const override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    QString rowName(int index) const override;

protected:
    bool isTrack(int index) const override { return index >= 0 && index < shown_.size(); }
    TrackRowItem itemAt(int index) const override;

private:
    std::shared_ptr<const PlaylistData> data_;
    QList<int> shown_;
    QString emptyLine_;
};

}  // namespace playlist
