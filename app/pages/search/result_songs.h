#pragma once

// The song rows of the search results: one painted list that shows the first
// n of a list of tracks, 56 px a row, and is as tall as its rows (the page
// around it scrolls). Every row plays the whole list given, so a row of the
// overview starts all loaded results; a play reports the row's hit.

#include <QSet>
#include <functional>
#include <map>
#include <memory>

#include "state/data.h"
#include "state/search_hit.h"
#include "ui/painted_list.h"
#include "ui/track_row_look.h"

class AppState;
class StateBinding;

namespace search_results {

struct SongRow {
    data::Track track;
    // The whole list the row belongs to.
    std::shared_ptr<const QList<data::Track>> list;
    QString queueName;
    // Reports the row's hit.
    std::function<void()> onHit;
};

class SongList : public PaintedList {
    Q_OBJECT

public:
    static constexpr double kHeight = 56;
    static constexpr double kInset = 8;
    static constexpr double kCover = 40;
    static constexpr double kGap = 12;
    static constexpr double kYearCell = 80;
    static constexpr double kHeartGap = 8;
    static constexpr double kDurationCell = 40;
    static constexpr double kTrail = 2;

    // How a row looks.
    static track_row::Look look();

    SongList(AppState& app, QList<data::Track> tracks, int n, QString queueName,
             std::function<void(const SearchHit&)> onHit, QWidget* parent = nullptr);
    ~SongList() override;

    int shownRows() const;
    const SongRow& rowAt(int index) const;
    // The row's play action: nothing when unavailable, play or pause when
    // current, else the list's available tracks from this one and the hit.
    void play(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;
    QSize sizeHint() const override;

protected:
    // The list is as tall as its rows: the page around it scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    void refresh();

    AppState& app_;
    StateBinding* binding_;
    class Delegate;
    Delegate* delegate_;
};

}  // namespace search_results
