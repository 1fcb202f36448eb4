#pragma once

// The full-window view of the current track, over a background tinted from
// its cover: the turned cover on the right, the track's origin, name and
// artists on the left, the pill tab bar near the top, the chosen pane
// (lyrics, comments, up next or similar tracks, or the big track names when
// there are no lyrics) cross-faded as it changes, and the transport bar
// along the bottom. The pane shown follows the state's now-playing tab, so
// the choice survives closing and reopening the view.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "pages/now_playing/np_tabs.h"

class AppState;
class CoverTone;
class KeyedWidgetSwitcher;
class StateBinding;

namespace now_playing {

class Art;
class BottomBar;
class TopBar;
class TrackInfo;

class NowPlayingPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kColumnLeft = 40;
    static constexpr int kColumnWidth = 780;
    static constexpr int kColumnBottom = 110;
    static constexpr int kTopBarTop = 20;
    static constexpr int kStripHeight = 80;
    static constexpr int kBarSide = 40;
    static constexpr int kBarBottom = 32;
    static constexpr int kLyricsTop = 232;
    static constexpr int kListTop = 228;

    explicit NowPlayingPage(AppState& app, QWidget* parent = nullptr);
    ~NowPlayingPage() override;

    // Takes the window's drag strip: across the top above the cover, under the rest.
    void setDragStrip(QWidget* strip);

    Art* art() const { return art_; }
    TopBar* topBar() const { return topBar_; }
    BottomBar* bottomBar() const { return bottomBar_; }
    TrackInfo* trackInfo() const { return trackInfo_; }
    QWidget* column() const { return column_; }
    KeyedWidgetSwitcher* panes() const { return panes_; }
    // The identity of the pane shown and the pane itself (inside its box).
    QString paneKey() const;
    QWidget* pane() const { return pane_; }
    const CoverTone& tone() const { return *tone_; }
    // The pane's top inset in the column for its identity.
    static int paneTop(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();
    void showPane(const QString& key, const QString& content, QWidget* pane);

    AppState& app_;
    CoverTone* tone_;
    Art* art_;
    QPointer<QWidget> strip_;
    QWidget* column_;
    KeyedWidgetSwitcher* panes_;
    TrackInfo* trackInfo_;
    TopBar* topBar_;
    BottomBar* bottomBar_;
    StateBinding* binding_;
    QPointer<QWidget> pane_;
    // What the pane under the current identity was built from.
    QString paneContent_;
};

}  // namespace now_playing
