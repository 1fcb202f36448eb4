#pragma once

// The rows of the songs list: a heading per month group and the groups'
// songs. It draws from the body's model and from the states the body read
// from AppState at its last refresh, and keeps a TrackRowCell for the rows that
// move (hovered, current, a heart that changes or first shows liked).

#include <QSet>
#include <map>
#include <memory>

#include "pages/library/song_row_view.h"
#include "pages/library/songs_model.h"
#include "ui/painted_list.h"

class AppState;

namespace library {

class SongsDelegate : public PaintedListDelegate {
public:
    SongsDelegate(AppState& app, PaintedList* list);

    void setModel(std::shared_ptr<const SongsModel> model);
    // The states at the last refresh; rows in view whose heart changed pop.
    void setStates(QString currentKey, QSet<QString> liked, bool playing);
    void setHovered(int previous, int now);

    int rowCount() const override;
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override;
    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    // Headings always rest; a song row rests without motion, off the
    // current song, and looks as its cover and its heart show.
    std::optional<RowLook> restingLook(const RowPaint& row) const override;
    QString rowName(int index) const override;
    QString spanName(int index, const RowLayout& layout, int span) const override;

    const SongsModel& model() const { return *model_; }
    SongRowState stateOf(int entry) const;
    const TrackRowCell* cellOf(int entry) const;

private:
    void sync(int entry, bool force = false);
    std::unique_ptr<TrackRowCell> makeCell(int entry, bool liked);

    AppState& app_;
    PaintedList* list_;
    std::shared_ptr<const SongsModel> model_;
    QString currentKey_;
    QSet<QString> liked_;
    bool playing_ = false;
    int hovered_ = -1;
    std::map<int, std::unique_ptr<TrackRowCell>> cells_;
    // Names and added texts the rows share, shaped once.
    SongTextCache texts_;
};

}  // namespace library
