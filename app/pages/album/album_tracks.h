#pragma once

// The entries of the album's track list: one row per track, each followed
// by a 2 px gap, and after them the footer with the release line and the
// copyright. It draws from the tracks the page read at its last refresh.

#include <QList>
#include <QString>
#include <memory>

#include "pages/album/album_row_look.h"
#include "state/data.h"
#include "ui/track_rows.h"

class AppState;

namespace album {

class AlbumTracks : public TrackRows {
public:
    static constexpr double kRowGap = 2;
    // The footer's text starts this far below the last row.
    static constexpr double kFooterGap = 22;

    AlbumTracks(const AppState& app, PaintedList* list);

    // New tracks or a new footer: the list must be reset after.
    void setTracks(QList<data::Track> tracks, QString footer);

    const QList<data::Track>& tracks() const { return tracks_; }
    const QString& footer() const { return footer_; }
    bool isFooter(int index) const { return index == tracks_.size(); }
    static double footerHeight(const QString& footer);

    int rowCount() const override;
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override;
    void paintRow(QPainter& painter, const RowPaint& row) override;
    QString rowName(int index) const override;

protected:
    bool isTrack(int index) const override { return index >= 0 && index < tracks_.size(); }
    TrackRowItem itemAt(int index) const override { return TrackRowItem::of(tracks_[index], index + 1); }

private:
    QList<data::Track> tracks_;
    QString footer_;
};

}  // namespace album
