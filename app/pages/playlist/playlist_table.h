#pragma once

// The entries of the playlist's track table: the shown rows, each followed
// by a 4 px gap, or one line saying why there are none. It draws from the
// rows and states the page read at its last refresh and keeps the motion of
// the rows it has drawn.

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

#include "pages/playlist/pl_row_view.h"
#include "ui/painted_list.h"

class AppState;

namespace playlist {

class PlaylistTable : public PaintedListDelegate {
public:
    PlaylistTable(AppState& app, PaintedList* list);

    // The rows shown, as indices into the data's rows (or the line shown
    // without rows): the list must be reset after.
    void setRows(std::shared_ptr<const PlaylistData> data, QList<int> shown, QString emptyLine);
    // The states at the last refresh; rows in view whose heart changed pop.
    void setStates(QString currentKey, QSet<QString> liked, bool playing);
    void setHovered(int previous, int now);

    int shownCount() const { return int(shown_.size()); }
    const PlaylistRow& row(int index) const { return data_->rows[shown_[index]]; }
    // The shown rows in table order (a copy).
    QList<PlaylistRow> rows() const;
    const QString& emptyLine() const { return emptyLine_; }
    PlRowState stateOf(int index) const;
    const TrackRowCell* cellOf(int index) const;

    int rowCount() const override;
    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    QString rowName(int index) const override;
    QString spanName(int index, const RowLayout& layout, int span) const override;

private:
    TrackRowCell& cell(int index);
    void sync(int index);

    AppState& app_;
    PaintedList* list_;
    std::shared_ptr<const PlaylistData> data_;
    QList<int> shown_;
    QString emptyLine_;
    QString currentKey_;
    QSet<QString> liked_;
    bool playing_ = false;
    int hovered_ = -1;
    std::map<int, std::unique_ptr<TrackRowCell>> cells_;
};

}  // namespace playlist
