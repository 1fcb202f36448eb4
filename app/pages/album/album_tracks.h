#pragma once

// The entries of the album's track list: one row per track, each followed
// by a 2 px gap, and after them the footer with the release line and the
// copyright. It draws from the tracks and states the page read at its last
// refresh and keeps the motion of the rows it has drawn.

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

#include "pages/album/album_track_row.h"
#include "state/data.h"
#include "ui/painted_list.h"

namespace album {

class AlbumTracks : public PaintedListDelegate {
public:
    static constexpr double kRowGap = 2;
    // The footer's text starts this far below the last row.
    static constexpr double kFooterGap = 22;

    explicit AlbumTracks(PaintedList* list);

    // New tracks or a new footer: the list must be reset after.
    void setTracks(QList<data::Track> tracks, QString footer);
    // The states at the last refresh; rows in view whose heart changed pop.
    void setStates(QString currentKey, QSet<QString> liked, bool playing);
    void setHovered(int previous, int now);

    const QList<data::Track>& tracks() const { return tracks_; }
    const QString& footer() const { return footer_; }
    bool isFooter(int index) const { return index == tracks_.size(); }
    AlbumTrackState stateOf(int index) const;
    const TrackRowCell* cellOf(int index) const;
    static double footerHeight(const QString& footer);

    int rowCount() const override;
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override;
    std::unique_ptr<RowLayout> layoutRow(int index, QSizeF size) override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    QString rowName(int index) const override;
    QString spanName(int index, const RowLayout& layout, int span) const override;

private:
    TrackRowCell& cell(int index);
    void sync(int index);

    PaintedList* list_;
    QList<data::Track> tracks_;
    QList<QString> keys_;
    QString footer_;
    QString currentKey_;
    QSet<QString> liked_;
    bool playing_ = false;
    int hovered_ = -1;
    std::map<int, std::unique_ptr<TrackRowCell>> cells_;
};

}  // namespace album
