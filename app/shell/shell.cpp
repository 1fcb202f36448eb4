/*
 * Builds the window's layers and lays them out by hand. State changes reach refresh(), which, like
 * a resize, move or show, ends in relayout(); that recomputes every geometry from the shell's size
 * and the app state. Entering or leaving cover flow also replaces the mini player.
 */
#include "shell/shell.h"

#include "pages/sign_in/sign_in_prompt_layer.h"
#include "shell/drag_window.h"
#include "shell/now_playing_host.h"
#include "shell/page_host.h"
#include "shell/rail.h"
#include "shell/toast_view.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "ui/mini_player.h"
#include "ui/overlay_host.h"
#include "ui/state_binding.h"
#include "ui/tip.h"

Shell::Shell(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      bleed_(new QWidget(this)),
      pages_(new PageHost(app, bleed_)),
      rail_(new Rail(app, this)),
      strip_(new DragWindow(this)),
      nowPlaying_(new NowPlayingHost(app, this)),
      signIn_(new SignInPromptLayer(app, this)),
      toast_(new ToastView(this)),
      binding_(new StateBinding(this, app, StateArea::navigation | StateArea::queue, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("shell"));
    setAttribute(Qt::WA_NoSystemBackground);
    bleed_->setObjectName(QStringLiteral("bleed_left"));
    strip_->setObjectName(QStringLiteral("drag_strip"));
    // Set before buildPlayer(), which reads it, and so that the first refresh() sees no change and
    // does not build the player twice.
    coverFlow_ = Route::parse(app.path()).kind() == Route::Kind::coverflow;
    buildPlayer();
    binding_->refreshNow();
}

// The pointer is null if the window has already deleted the toast; a toast still inside the shell
// goes with its other children.
Shell::~Shell()
{
    // The toast lives in the window, which may outlast the shell.
    if (toast_ && toast_->parentWidget() != this) delete toast_.data();
}

ToastView* Shell::toast() const { return toast_; }

int Shell::toastBottom(bool nowPlayingOpen, bool hasQueue)
{
    if (nowPlayingOpen) return kToastOverNowPlaying;
    return hasQueue ? kToastOverPlayer : kToastAlone;
}

int Shell::toastLeft(bool coverFlow, bool nowPlayingOpen) { return coverFlow || nowPlayingOpen ? 0 : kRailWidth; }

void Shell::buildPlayer()
{
    delete player_;
    // Both segments' flags follow the layout: off beside the rail, on in the cover flow.
    player_ = new MiniPlayer(app_, coverFlow_, coverFlow_, this);
    player_->setObjectName(QStringLiteral("mini_player"));
    TipScope::mark(player_);
    // A new child lands on top of its siblings, so it must be put back under the now-playing
    // layer. It also stays hidden until shown if the shell is already visible.
    player_->stackUnder(nowPlaying_);
    player_->show();
}

void Shell::refresh()
{
    const bool coverFlow = Route::parse(app_.path()).kind() == Route::Kind::coverflow;
    if (coverFlow != coverFlow_) {
        coverFlow_ = coverFlow;
        buildPlayer();
    }
    rail_->setVisible(!coverFlow_);
    strip_->setVisible(!coverFlow_);
    relayout();
}

void Shell::relayout()
{
    const int w = width();
    const int h = height();
    bleed_->setGeometry(coverFlow_ ? rect() : QRect(kRailWidth, 0, std::max(0, w - kRailWidth), h));
    pages_->setGeometry(bleed_->rect());
    rail_->setGeometry(0, 0, kRailWidth, h);
    // At a width of 1000 the strip runs from 168 to 904.
    strip_->setGeometry(kStripLeft, 0, std::max(0, w - kStripLeft - kStripRight), kStripHeight);
    if (player_) {
        const int left = coverFlow_ ? 0 : kRailWidth;
        player_->setGeometry(left, h - MiniPlayer::kHeight, std::max(0, w - left), MiniPlayer::kHeight);
    }
    nowPlaying_->setGeometry(rect());
    signIn_->setGeometry(rect());
    const bool open = app_.nowPlayingOpen();
    const int left = toastLeft(coverFlow_, open);
    const int bottom = toastBottom(open, app_.hasQueue());
    const int height = int(ToastView::kHeight) + ToastView::kRoom;
    // With h = 700 and a queue, the area's lower edge is at 700 - 92 = 608.
    placeToast(QRect(left, h - bottom - height, std::max(0, w - left), height));
}

void Shell::placeToast(const QRect& area)
{
    if (!toast_) return;
    QWidget* top = window();
    if (top != this && toast_->parentWidget() != top) {
        // setParent() hides the widget, hence the show() below. From then on its geometry is in
        // window coordinates, which is why a move of the shell needs a relayout too.
        toast_->setParent(top);
        OverlayHost::keepAbove(toast_);
        toast_->show();
    }
    toast_->setGeometry(toast_->parentWidget() == this ? area : area.translated(mapTo(top, QPoint(0, 0))));
}

void Shell::resizeEvent(QResizeEvent*) { relayout(); }

void Shell::moveEvent(QMoveEvent*) { relayout(); }

// The window is known once the shell shows.
void Shell::showEvent(QShowEvent*) { relayout(); }
