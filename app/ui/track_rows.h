#pragma once

// The track rows of a song list as a delegate of the painted list: it lays
// out and draws each track row with TrackRowView from the list's Look,
// follows the current track, the liked tracks, the playing state and the
// hovered row, and keeps the motion (a TrackRowCell) of the rows that move:
// hovered, current, a heart that changes. A list derives from it to say
// which track each row shows, and draws the rows of other kinds itself
// (headings, a footer, an empty line).

#include <QSet>
#include <QString>
#include <map>
#include <memory>

#include "ui/painted_list.h"
#include "ui/track_row_view.h"

class AppState;

class TrackRows : public PaintedListDelegate {
public:
    TrackRows(const AppState& app, PaintedList* list, track_row::Look look);

    const track_row::Look& look() const { return look_; }
    // The states at the last refresh; rows in view whose heart changed pop.
    void setStates(QString currentKey, QSet<QString> liked, bool playing);
    void setHovered(int previous, int now);

    TrackRowState stateOf(int index) const;
    const TrackRowCell* cellOf(int index) const;

    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    // A track row rests without motion, off the current track, and looks as
    // its cover and its heart show.
    std::optional<RowLook> restingLook(const RowPaint& row) const override;
    QString rowName(int index) const override;
    QString spanName(int index, const RowLayout& layout, int span) const override;

protected:
    // Whether the row shows a track, and what it shows of it.
    virtual bool isTrack(int index) const = 0;
    virtual TrackRowItem itemAt(int index) const = 0;
    // The key of the row's track (a list that keeps the keys says it faster).
    virtual QString keyAt(int index) const;
    // The rows changed: their motion and the shared texts go.
    void dropRows();
    PaintedList* list() const { return list_; }

private:
    void sync(int index, bool force = false);
    // Lays the row out anew when its heart, shown before or not, now shows
    // otherwise and its room follows it.
    void relayoutHeart(int index, bool shownBefore);
    std::unique_ptr<TrackRowCell> makeCell(int index, bool liked);

    const AppState& app_;
    PaintedList* list_;
    track_row::Look look_;
    QString currentKey_;
    QSet<QString> liked_;
    bool playing_ = false;
    int hovered_ = -1;
    std::map<int, std::unique_ptr<TrackRowCell>> cells_;
    // Names and added texts the rows share, shaped once.
    TrackTextCache texts_;
};
