/*
 * Animates the page by a linear progress value between 0 and 1. A change of the flag reaches
 * refresh(), which starts a run in the needed direction; each tick then advances the value in
 * frame(), and apply() turns it into a position through the curve. apply() also creates and
 * deletes the page, so the value and the direction together decide whether one exists.
 */
#include "shell/now_playing_host.h"

#include <QKeyEvent>
#include <cmath>

#include "pages/now_playing/now_playing_page.h"
#include "shell/drag_window.h"
#include "state/app_state.h"
#include "ui/motion.h"
#include "ui/state_binding.h"
#include "ui/theme_shell_tokens.h"

NowPlayingHost::NowPlayingHost(AppState& app, QWidget* parent)
    : QWidget(parent), app_(app), binding_(new StateBinding(this, app, StateArea::navigation, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("now_playing_host"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    binding_->refreshNow();
}

NowPlayingHost::~NowPlayingHost() { stop(); }

double NowPlayingHost::curved() const
{
    if (reversing_) return motion::Curve::easeInCubic()(value_);
    return SpringCurve{theme::now_playing_host::openBounce}(value_);
}

void NowPlayingHost::refresh()
{
    const bool open = app_.nowPlayingOpen();
    // A run already going the right way is left alone, and a value already at its end needs none.
    if (open && direction_ != 1 && value_ < 1) run(1);
    if (!open && direction_ != -1 && value_ > 0) run(-1);
}

void NowPlayingHost::run(int direction)
{
    direction_ = direction;
    reversing_ = direction < 0;
    // Restarts the time measurement, so that the time spent at rest does not count as part of the
    // first step.
    lastMs_ = motion::clock().nowMs();
    // A reversal mid-way keeps the running subscription and only turns the direction.
    if (!listenId_) {
        ticker_ = motion::Ticker::of(this);
        listenId_ = ticker_->listen([this](qint64 now) { frame(now); });
    }
    apply();
}

void NowPlayingHost::frame(qint64 now)
{
    const int duration = direction_ > 0 ? theme::now_playing_host::openMs : theme::now_playing_host::closeMs;
    // Opening in 560 ms, a tick after 56 ms adds 0.1; closing in 420 ms, one after 42 ms takes 0.1
    // away.
    const double step = double(now - lastMs_) / duration;
    lastMs_ = now;
    value_ = std::clamp(value_ + direction_ * step, 0.0, 1.0);
    if ((direction_ > 0 && value_ >= 1) || (direction_ < 0 && value_ <= 0)) stop();
    apply();
}

void NowPlayingHost::stop()
{
    if (listenId_ && ticker_) ticker_->unlisten(listenId_);
    listenId_ = 0;
    direction_ = 0;
}

void NowPlayingHost::apply()
{
    // At the start of an opening the value is still 0, but the direction is 1, so the page gets
    // built.
    if (value_ <= 0 && direction_ <= 0) {
        // Closed: no page, and the pointer passes.
        delete page_;
        hide();
        return;
    }
    if (!page_) {
        auto* page = new now_playing::NowPlayingPage(app_, this);
        page->setObjectName(QStringLiteral("now_playing_page"));
        page->setDragStrip(new DragWindow);
        page_ = page;
    }
    // At a height of 800 and a curved value of 0.25 the page stands 600 pixels down.
    const int offset = int(std::lround((1.0 - curved()) * height()));
    page_->setGeometry(0, offset, width(), height());
    // Open all the way, the page hides everything under it: what changes
    // there (a playing album, a position bar) is not painted for nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, offset <= 0);
    // True only for the first call of an opening, so later ticks do not pull the keyboard focus
    // back to the page.
    if (isHidden()) {
        show();
        page_->show();
        page_->setFocus(Qt::OtherFocusReason);
    }
}

void NowPlayingHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        app_.closeNowPlaying();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// At rest no tick comes, so the page is fitted to the new size here.
void NowPlayingHost::resizeEvent(QResizeEvent*) { apply(); }
