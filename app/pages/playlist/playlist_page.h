#pragma once

// The page of one playlist of a music source. On the left the fixed panel
// (cover, title, owner, description, play, shuffle and more); on the right
// the filter box and the sort tabs above the column header and the track
// table. Rows play on a double click or their number cell's button, like
// through their heart, open their artists and album through their links and
// open the track menu on a right click, which offers removal on the user's
// own playlists. The page loads nothing itself: the source's playlist route
// hands it the data.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "pages/playlist/playlist_data.h"

class AppState;
class BackBtn;
class FadeIn;
class PaintedList;
class StateBinding;
class TextTabs;

namespace playlist {

class PlaylistFilterBox;
class PlaylistPanel;
class PlaylistTable;

class PlaylistPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 40;
    static constexpr int kTop = 20;
    static constexpr int kBodyTop = 84;
    static constexpr int kColumnLeft = 412;
    static constexpr int kToolbarHeight = 40;
    static constexpr int kHeaderGap = 20;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kDividerGap = 8;
    static constexpr double kPanelRise = 20;
    static constexpr double kListTopRoom = 8;
    static constexpr double kListBottomRoom = 200;
    static constexpr double kRowRise = 12;
    static constexpr int kRowStepMs = 20;
    static constexpr int kRowSteps = 20;

    // state: what a page of the same playlist kept before (a background
    // refresh); none starts afresh.
    PlaylistPage(AppState& app, PlaylistData data, QString key, std::shared_ptr<PlaylistPageState> state = nullptr,
                 QWidget* parent = nullptr);
    ~PlaylistPage() override;

    const PlaylistData& data() const { return *data_; }
    // New data of the same playlist (a reload behind the page): the rows
    // change in place under the kept filter, sort and scroll position.
    void setData(PlaylistData data);
    const QString& key() const { return key_; }
    const PlaylistPageState& state() const { return *state_; }

    BackBtn* backButton() const { return back_; }
    PlaylistPanel* panel() const { return panel_; }
    PlaylistFilterBox* filterBox() const { return filter_; }
    TextTabs* sortTabs() const { return sort_; }
    PaintedList* list() const { return list_; }
    const PlaylistTable& table() const { return *table_; }
    // Indices into data().rows of the rows shown, in table order.
    const QList<int>& shownRows() const { return shown_; }
    // The column header's cells, in page coordinates: "#", title, album,
    // added, and the clock icon's box.
    QList<QRectF> headerCells() const;

    // Plays the playlist's available tracks in playlist order from the
    // track (the first without one); shuffled as for AppState::playList.
    void _play(const std::optional<data::Track>& track = std::nullopt, std::optional<bool> shuffled = std::nullopt);
    // The row play of a shown row: play and pause on the current track, else
    // the page play from it; nothing on a track that cannot play.
    void _playRow(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    void setFilter(const QString& text);
    void setSort(int index);
    void openMenu(int index, QPoint at);

    AppState& app_;
    std::shared_ptr<const PlaylistData> data_;
    QString key_;
    std::shared_ptr<PlaylistPageState> state_;
    QList<int> shown_;
    int shownSort_ = -1;
    bool tableShown_ = false;
    // The next change of rows happens in place (a removal, new data).
    bool rowsInPlace_ = false;

    BackBtn* back_;
    PlaylistPanel* panel_;
    FadeIn* panelFade_;
    PlaylistFilterBox* filter_;
    TextTabs* sort_;
    PaintedList* list_;
    PlaylistTable* table_;
    StateBinding* binding_;
};

}  // namespace playlist
