/*
 * Turns a view into an animated icon tile. Setting a view stores it and starts the dot and pop
 * animations from what differs from the previous one; hover and press changes drive the tile
 * colour and the scale, and painting only reads the current values of all four. The first view
 * sets the dot without motion and leaves the pop to the first show.
 */
#include "pages/now_playing/cover_seg.h"

#include <QPainter>

#include "pages/now_playing/theme_now_playing_tokens.h"
#include "ui/icons.h"
#include "ui/squircle.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

CoverSeg::CoverSeg(QWidget* parent)
    : Tap(parent),
      tile_(this, {.rest = now_playing_look::segTile, .hover = now_playing_look::segTileHover},
            now_playing_look::segHoverMs, motion::Curve::linear()),
      press_(this, kPressScale),
      dot_(this, 0.0),
      pop_(this, 1.0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    tile_.jumpTo({});
}

void CoverSeg::setView(const View& view)
{
    if (built_ && view == view_) return;
    // Copied before the overwrite, since the tooltip, dot and pop below each compare old with new.
    const View before = view_;
    view_ = view;
    if (!before.tip.isEmpty() || !view.tip.isEmpty())
        if (!tooltip() || *tooltip() != view.tip) setTooltip(view.tip);
    if (!built_)
        dot_.set(view.dot ? 1.0 : 0.0);
    else if (view.dot != before.dot)
        dot_.animateTo(view.dot ? 1.0 : 0.0, now_playing_look::dotMs, SpringCurve{now_playing_look::dotBounce});
    // A key that appears where there was none counts as a change too. A pop started here before
    // the first show also uses up the one meant for that show.
    if (built_ && view.bounceKey && view.bounceKey != before.bounceKey) startPop();
    built_ = true;
    update();
}

void CoverSeg::showEvent(QShowEvent* event)
{
    Tap::showEvent(event);
    // The pop runs once when the bar first shows, then on each flip of the key.
    if (!popped_ && view_.bounceKey) startPop();
}

void CoverSeg::startPop()
{
    popped_ = true;
    // Dereferences the key, so callers check first that it is present.
    pop_.set(*view_.bounceKey ? kPopOn : kPopOff);
    pop_.animateTo(1.0, now_playing_look::bounceMs, SpringCurve{now_playing_look::bounceBounce});
}

void CoverSeg::onStatesChanged()
{
    tile_.follow({.hovered = hovered()});
    press_.update(pressed(), false);
    update();
}

void CoverSeg::paintContent(QPainter& painter, const QRectF& rect, bool, bool)
{
    theme::squircle(now_playing_look::segRadius).fill(tile_.value()).paint(painter, rect);
    // Press and pop scale the icon alone; the tile before and the dot after are drawn unscaled.
    painter.save();
    press_.apply(painter, rect);
    const double pop = pop_.value();
    if (pop != 1.0) {
        painter.translate(rect.center());
        painter.scale(pop, pop);
        painter.translate(-rect.center());
    }
    Ico(view_.icon, kIconSize, view_.color).paintCentered(painter, rect);
    painter.restore();
    // A spring may swing past its target, so a closing dot could otherwise get a negative size.
    const double s = std::max(0.0, dot_.value());
    if (s <= 0) return;
    const double d = kDotSize * s;
    // The centre stays 54 + 2 = 56 px below the top, so the dot grows from its middle.
    const QPointF centre(rect.center().x(), rect.top() + kDotTop + kDotSize / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(view_.color);
    painter.drawEllipse(centre, d / 2, d / 2);
}

}  // namespace now_playing
