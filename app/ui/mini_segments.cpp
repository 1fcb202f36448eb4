/*
 * Draws the tiles, icon segments and transport buttons of the player bar from animated values.
 * Callers push state in through setState, setPlaying and setIcon, while hover and press arrive in
 * onStatesChanged. Both ways move the fades, the dot, the press scale or the icon swap; painting
 * only reads the values these have reached. A Seg is no widget, so its owner has to paint it,
 * before whatever lies on top.
 */
#include "ui/mini_segments.h"

#include <QPainter>

#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/squircle.h"
#include "ui/theme_player_tokens.h"

namespace shell {

namespace player_bar_look = theme::player_bar;

Seg::Seg(QWidget* owner, bool highlighted)
    : highlighted_(highlighted),
      color_(owner, {.rest = player_bar_look::tile, .hover = player_bar_look::highlightedTile}, player_bar_look::tileMs,
             motion::Curve::linear())
{
    color_.jumpTo({.hovered = highlighted});
}

void Seg::setHighlighted(bool highlighted)
{
    // IconSeg passes its hover state here on presses too, so an unchanged flag must leave a
    // running fade alone.
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    color_.follow({.hovered = highlighted});
}

void Seg::paint(QPainter& painter, const QRectF& rect) const
{
    theme::squircle(player_bar_look::tileRadius).fill(color_.value()).paint(painter, rect);
}

// ---- IconSeg ----------------------------------------------------------------

IconSeg::IconSeg(QString icon, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      color_(player_bar_look::icon),
      tile_(this),
      press_(this, kIconPressScale),
      dot_(this, 0.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kWidth), int(kSegHeight));
}

void IconSeg::setState(const QString& label, const QColor& color, bool on)
{
    if (!tooltip() || *tooltip() != label) setTooltip(label);
    // Compared before the members are overwritten, after which no difference would be left to see.
    const bool changed = color != color_ || on != on_;
    color_ = color;
    if (on != on_ || !built_) {
        on_ = on;
        // The first state is shown as it is; later changes spring.
        if (built_)
            dot_.animateTo(on ? 1.0 : 0.0, player_bar_look::dotMs, SpringCurve{player_bar_look::dotBounce});
        else
            dot_.set(on ? 1.0 : 0.0);
    }
    built_ = true;
    // The dot asks for its own repaints while it moves; this one covers a new colour with an
    // unchanged dot.
    if (changed) update();
}

void IconSeg::onStatesChanged()
{
    tile_.setHighlighted(hovered());
    press_.update(pressed(), false);
    update();
}

void IconSeg::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    tile_.paint(painter, rect);
    // The press scale stays between save and restore, so the tile before it and the dot after it
    // keep their size.
    painter.save();
    press_.apply(painter, rect);
    Ico(icon_, kIconSize, color_).paintCentered(painter, rect);
    painter.restore();
    // A bouncing spring can carry the value past its target: on the way from 1 to 0, an eased
    // progress of 1.05 gives -0.05, and no dot is drawn.
    const double s = std::max(0.0, dot_.value());
    if (s <= 0) return;
    const double d = kDotSize * s;
    // The centre stays 46 + 4 / 2 = 48 px below the top at any scale, so the dot grows from its
    // middle: at full size it covers 46 to 50, at half size 47 to 49.
    const QPointF centre(rect.center().x(), rect.top() + kDotTop + kDotSize / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    painter.drawEllipse(centre, d / 2, d / 2);
}

// ---- TransportButton -------------------------------------------------------

TransportButton::TransportButton(QString icon, double iconSize, QWidget* parent)
    : Tap(parent),
      icon_(std::move(icon)),
      iconSize_(iconSize),
      face_(this, {.rest = theme::colors::clear, .hover = player_bar_look::highlightedTile}, player_bar_look::tileMs,
            motion::Curve::linear()),
      icons_(this, {.durationMs = player_bar_look::swapMs, .transition = motion::switch_transition::fadeScale()}),
      press_(this, kIconPressScale)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kWidth), int(kSegHeight));
    // setIcon returns early for the name already held, so the first icon has to reach the switcher
    // here.
    icons_.show(icon_, iconPainter(icon_), false);
}

motion::KeyedSwitcher::Painter TransportButton::iconPainter(const QString& icon) const
{
    // Name and size are captured by value because the switcher goes on painting the outgoing icon
    // after icon_ has changed.
    return [icon, size = iconSize_](QPainter& painter, const QRectF& rect) {
        Ico(icon, size, player_bar_look::icon).paintCentered(painter, rect);
    };
}

void TransportButton::setIcon(const QString& icon)
{
    if (icon == icon_) return;
    icon_ = icon;
    // The new icon fades and grows in while the old one fades and shrinks out.
    icons_.show(icon_, iconPainter(icon_));
}

void TransportButton::onStatesChanged()
{
    face_.follow({.hovered = hovered()});
    press_.update(pressed(), false);
    update();
}

void TransportButton::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    if (face_.value().alpha() > 0)
        theme::squircle(player_bar_look::tileRadius).fill(face_.value()).paint(painter, rect);
    press_.apply(painter, rect);
    icons_.paint(painter, rect);
}

// ---- ControlsSeg -----------------------------------------------------------

ControlsSeg::ControlsSeg(std::function<void()> onPrev, std::function<void()> onPlay, std::function<void()> onNext,
                         QWidget* parent)
    : QWidget(parent),
      prev_(new TransportButton(QStringLiteral("previous"), 24, this)),
      play_(new TransportButton(QStringLiteral("play"), 28, this)),
      next_(new TransportButton(QStringLiteral("next"), 24, this)),
      tile_(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kWidth), int(kSegHeight));
    const AppLocalizations& l = AppLocalizations::of(this);
    prev_->setTooltip(l.actionPrev());
    prev_->setOnTap(std::move(onPrev));
    play_->setTooltip(l.actionPlay());
    play_->setOnTap(std::move(onPlay));
    next_->setTooltip(l.actionNext());
    next_->setOnTap(std::move(onNext));
    // The buttons stand at x = 0, 52 and 104 and so fill the 156 px of kWidth without gaps.
    int x = 0;
    for (TransportButton* button : {prev_, play_, next_}) {
        button->move(x, 0);
        x += int(TransportButton::kWidth);
    }
}

void ControlsSeg::setPlaying(bool playing)
{
    // playing_ starts false to match the play icon and tip from the constructor, so a first call
    // with false has nothing to do.
    if (playing == playing_) return;
    playing_ = playing;
    const AppLocalizations& l = AppLocalizations::of(this);
    play_->setIcon(playing ? QStringLiteral("pause") : QStringLiteral("play"));
    play_->setTooltip(playing ? l.actionPause() : l.actionPlay());
}

void ControlsSeg::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt paints child widgets after their parent, so the tile ends up under the three buttons.
    tile_.paint(painter, QRectF(rect()));
}

}  // namespace shell
