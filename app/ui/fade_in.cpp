/*
 * Decides whether a newly shown widget rises in, and plays the entrance through a graphics effect.
 * The first show event of FadeIn asks shouldAnimate, then one linear run of t_ covers delay and
 * rise together. apply turns its value into a frame for RiseEffect until the finished frame
 * removes the effect.
 */
#include "ui/fade_in.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/no_bars.h"
#include "ui/theme_tokens.h"

namespace fade_in {

QAbstractScrollArea* scrollAreaOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        // Only the viewport counts, so a widget beside it, such as a scroll bar, goes on to look
        // for an outer area.
        if (area && area->viewport() == w) return area;
    }
    return nullptr;
}

bool shouldAnimate(const QWidget* widget)
{
    QAbstractScrollArea* area = scrollAreaOf(widget);
    if (!area) return true;
    // Not laid out yet: the list is about to show its top.
    const QSize viewport = area->viewport()->size();
    if (viewport.width() <= 0 || viewport.height() <= 0) return true;
    const QScrollBar* vertical = area->verticalScrollBar();
    const QScrollBar* horizontal = area->horizontalScrollBar();
    const theme::NoBars* bars = theme::NoBars::of(area);
    // A running scroll or a held slider rules the entrance out even at the very start of the
    // range.
    if ((bars && bars->animating()) || vertical->isSliderDown() || horizontal->isSliderDown()) return false;
    return vertical->value() <= vertical->minimum() && horizontal->value() <= horizontal->minimum();
}

Frame frameAt(double elapsedMs, int delayMs, double dy)
{
    // The quotient is negative during the delay, so the clamp holds the item at the start; later,
    // an eased value of 0.75 with dy 12 leaves it 3 below its place.
    const double p = std::clamp((elapsedMs - delayMs) / theme::rise::riseMs, 0.0, 1.0);
    const double e = motion::Curve::easeOutCubic()(p);
    return {e, (1 - e) * dy};
}

}  // namespace fade_in

void RiseEffect::setFrame(fade_in::Frame frame)
{
    const bool moved = frame.dy != frame_.dy;
    frame_ = frame;
    // The bounding rectangle depends on dy, so Qt has to be told whenever dy changes.
    if (moved) updateBoundingRect();
    update();
}

QRectF RiseEffect::boundingRectFor(const QRectF& rect) const { return rect.united(rect.translated(0, frame_.dy)); }

void RiseEffect::draw(QPainter* painter)
{
    if (frame_.opacity <= 0) return;
    if (frame_.opacity >= 1 && frame_.dy == 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * frame_.opacity);
    painter->drawPixmap(QPointF(offset) + QPointF(0, frame_.dy), pixmap);
    painter->restore();
}

FadeIn::FadeIn(QWidget* child, int delayMs, double dy, QWidget* parent)
    : QWidget(parent), child_(child), delayMs_(std::max(0, delayMs)), dy_(dy), t_(this, 0.0, [this] { apply(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) layout->addWidget(child);
    // Hidden until it is known whether it rises in.
    auto* effect = new RiseEffect(this);
    setGraphicsEffect(effect);
}

fade_in::Frame FadeIn::frame() const
{
    if (!animates_) return {0, dy_};
    if (!*animates_) return {1, 0};
    // t_ counts delay and rise as one: with a delay of 100 and a rise of 300, 0.5 stands for 200
    // ms, which is 100 ms into the rise.
    return fade_in::frameAt(t_.value() * (delayMs_ + theme::rise::riseMs), delayMs_, dy_);
}

void FadeIn::showEvent(QShowEvent*)
{
    if (animates_) return;
    // Set before apply, which reads it through frame; once set, it also keeps later shows from
    // replaying the entrance.
    animates_ = fade_in::shouldAnimate(this);
    if (*animates_) {
        apply();
        t_.animateTo(1.0, delayMs_ + theme::rise::riseMs, motion::Curve::linear());
    } else {
        apply();
    }
}

void FadeIn::apply()
{
    auto* effect = qobject_cast<RiseEffect*>(graphicsEffect());
    if (!effect) return;
    const fade_in::Frame now = frame();
    if (now.opacity >= 1 && now.dy == 0) {
        // Done: draw the child directly from now on.
        setGraphicsEffect(nullptr);
        return;
    }
    effect->setFrame(now);
}
