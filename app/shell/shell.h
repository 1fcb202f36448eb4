#pragma once

// The one view that fills the main window. From the bottom up: the page host
// (clipped to the area right of the rail), the navigation rail, the drag
// strip along the top, the mini player, the now-playing layer, the sign-in
// prompt layer and the toast layer. On the cover-flow routes the page covers
// the whole window, rail and strip go, and the mini player takes its cover
// form. The toast sits above the mini player while something can play, lower
// without, higher over the now-playing view. It lives in the window itself,
// kept above the overlay layer, so no dialog's or composer's dim hides it.

#include <QPointer>
#include <QWidget>

#include "ui/mini_player.h"

class AppState;
class DragWindow;

class NowPlayingHost;
class PageHost;
class Rail;
class SignInPromptLayer;
class StateBinding;
class ToastView;

class Shell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRailWidth = 72;
    static constexpr int kStripLeft = 168;
    static constexpr int kStripRight = 96;
    static constexpr int kStripHeight = 72;
    static constexpr int kToastOverNowPlaying = 116;
    static constexpr int kToastOverPlayer = 92;
    static constexpr int kToastAlone = 32;

    explicit Shell(AppState& app, QWidget* parent = nullptr);
    ~Shell() override;

    // The cover-flow layout is on: the route starts with "/coverflow".
    bool coverFlow() const { return coverFlow_; }
    // The toast's distance from the window's bottom and its left edge.
    static int toastBottom(bool nowPlayingOpen, bool hasQueue);
    static int toastLeft(bool coverFlow, bool nowPlayingOpen);

    // _BleedLeft: the clipper of the page host.
    QWidget* bleedLeft() const { return bleed_; }
    PageHost* pageHost() const { return pages_; }
    Rail* rail() const { return rail_; }
    DragWindow* dragStrip() const { return strip_; }
    MiniPlayer* miniPlayer() const { return player_; }
    NowPlayingHost* nowPlaying() const { return nowPlaying_; }
    SignInPromptLayer* signInLayer() const { return signIn_; }
    ToastView* toast() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void relayout();
    // Puts the toast layer over the area (shell coordinates).
    void placeToast(const QRect& area);
    void buildPlayer();

    AppState& app_;
    bool coverFlow_ = false;
    QWidget* bleed_;
    PageHost* pages_;
    Rail* rail_;
    DragWindow* strip_;
    QPointer<MiniPlayer> player_;
    NowPlayingHost* nowPlaying_;
    SignInPromptLayer* signIn_;
    QPointer<ToastView> toast_;
    StateBinding* binding_;
};
