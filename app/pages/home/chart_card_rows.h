#pragma once

// The ranked tracks of a chart card as track rows: the rank in a 32 px cell
// (the first in the primary text colour, the others muted), then the name
// over the artist links. The first two rows are 52 px high, the third 44;
// the texts sit alike at the top of each. The rows have no fill, no play
// control and no heart: a tap on a row opens the chart, a tap on a name
// opens the artist.

#include <QList>

#include "state/data.h"
#include "ui/track_row_look.h"
#include "ui/track_rows.h"

namespace home_sections {

struct ChartRowLook {
    static constexpr double kRankWidth = 32;
    static constexpr double kTrackNameGap = 2;
    static constexpr double kRowHeight = 52;
    // The last row has no room below it.
    static constexpr double kLastRowHeight = 44;

    static track_row::Look look();
    // The height of the i-th ranked row.
    static double rowHeight(int i) { return i < 2 ? kRowHeight : kLastRowHeight; }
};

class ChartRows : public TrackRows {
public:
    ChartRows(const AppState& app, PaintedList* list, QList<data::Track> tracks);

    int rowCount() const override { return int(tracks_.size()); }
    bool variableHeights() const override { return true; }
    double rowHeightAt(int index) const override { return ChartRowLook::rowHeight(index); }

protected:
    bool isTrack(int) const override { return true; }
    TrackRowItem itemAt(int index) const override;

private:
    QList<data::Track> tracks_;
};

}  // namespace home_sections
