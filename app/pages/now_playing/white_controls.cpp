/*
 * Draws a white tile with three buttons on it and passes their taps to the state. Playback changes
 * come back through the binding to refresh(), which picks the middle icon and the tooltips, so a
 * tap never changes an icon itself. Each button paints its hover fill and then its icon, leaving
 * the white to the parent beneath.
 */
#include "pages/now_playing/white_controls.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/state_binding.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

namespace {
constexpr double kPressScale = 0.86;
}

WhiteButton::WhiteButton(QString icon, double iconSize, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      iconSize_(iconSize),
      face_(this, {.rest = theme::colors::clear, .hover = now_playing_look::blockHover}, now_playing_look::segHoverMs,
            motion::Curve::linear()),
      icons_(this, {.durationMs = now_playing_look::swapMs, .transition = motion::switch_transition::fadeScale()}),
      press_(this, kPressScale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    face_.jumpTo({});
    // The icon equals icon_ already, but setIcon() lets it through because the switcher is still
    // empty.
    setIcon(icon_);
}

void WhiteButton::setIcon(const QString& icon)
{
    const bool first = icons_.isEmpty();
    if (!first && icon == icon_) return;
    icon_ = icon;
    // The painter keeps its own copy of the icon name, so the outgoing icon still draws as itself
    // after icon_ has changed. The first icon passes false, having nothing to replace.
    icons_.show(
        icon_,
        [icon, size = iconSize_](QPainter& painter, const QRectF& rect) {
            Ico(icon, size, now_playing_look::blockIcon).paintCentered(painter, rect);
        },
        !first);
}

void WhiteButton::onStatesChanged()
{
    face_.follow({.hovered = hovered()});
    press_.update(pressed(), false);
    update();
}

// The hover and press flags go unused because onStatesChanged() has already fed both states to
// face_ and press_. The fill comes before press_.apply(), which keeps it out of the press scaling.
void WhiteButton::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (face_.value().alpha() > 0)
        theme::squircle(now_playing_look::segRadius).fill(face_.value()).paint(painter, rect);
    press_.apply(painter, rect);
    icons_.paint(painter, rect);
}

WhiteControls::WhiteControls(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      prev_(new WhiteButton(QStringLiteral("previous"), 28, this)),
      play_(new WhiteButton(QStringLiteral("play"), 36, this)),
      next_(new WhiteButton(QStringLiteral("next"), 28, this)),
      binding_(new StateBinding(this, app, StateArea::playback, [this] { refresh(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    AppState* state = &app;
    prev_->setOnTap([state] { state->prev(); });
    play_->setOnTap([state] { state->togglePlay(); });
    next_->setOnTap([state] { state->next(); });
    // The buttons stand edge to edge at 0, 58 and 116, filling the block's 174 px.
    int x = 0;
    for (WhiteButton* button : {prev_, play_, next_}) {
        button->move(x, 0);
        x += WhiteButton::kWidth;
    }
    binding_->refreshNow();
}

void WhiteControls::refresh()
{
    const AppLocalizations& l = AppLocalizations::of(this);
    const bool playing = app_.playing();
    prev_->setTooltip(l.actionPrev());
    next_->setTooltip(l.actionNext());
    play_->setIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"));
    play_->setTooltip(playing ? l.actionPause() : l.actionPlay());
}

// Qt paints a parent before its children, so the buttons' translucent hover fill darkens this
// white.
void WhiteControls::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    theme::squircle(now_playing_look::segRadius).fill(now_playing_look::block).paint(painter, QRectF(rect()));
}

}  // namespace now_playing
