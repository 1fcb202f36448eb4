/*
 * Draws a modal card's entrance in two parts, the effect on the card itself and the backdrop
 * beneath it. The owner has to feed both the same progress, or the card and its shadows drift
 * apart. BarrierTap separately pairs a mouse press with its release.
 */
#include "ui/entrance_effect.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "ui/shadow_painter.h"

void EntranceEffect::draw(QPainter* painter)
{
    if (v_ <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF box(QPointF(offset), pixmap.deviceIndependentSize());
    const double scale = scaleAt(v_);
    painter->save();
    painter->setOpacity(painter->opacity() * v_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    painter->drawPixmap(box.topLeft(), pixmap);
    painter->restore();
}

namespace entrance {

void applyTo(QWidget* card, double v)
{
    // The cast is unchecked: the card may carry an EntranceEffect or none, but no other kind of
    // effect.
    auto* effect = static_cast<EntranceEffect*>(card->graphicsEffect());
    if (!effect) return;
    if (v >= 1)
        card->setGraphicsEffect(nullptr);
    else
        effect->setProgress(v);
}

void paintBackdrop(QPainter& painter, const QRectF& area, const QColor& barrier, const QRectF& card, double radius,
                   const QList<theme::BoxShadow>& shadows, double v)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(v);
    painter.fillRect(area, barrier);
    // Has to match the effect's default starting scale; v = 0.5 gives 0.98 in both.
    const double scale = 0.96 + 0.04 * v;
    painter.translate(card.center());
    painter.scale(scale, scale);
    painter.translate(-card.center());
    for (const theme::BoxShadow& shadow : shadows) theme::drawShadow(painter, card, radius, shadow);
    painter.restore();
}

void BarrierTap::press(QMouseEvent* event, const QRect& card)
{
    event->accept();
    // Remembered so that a drag begun on the card and let go outside it is no tap.
    pressedOnBarrier_ = !card.contains(event->position().toPoint());
}

bool BarrierTap::release(QMouseEvent* event, const QRect& card)
{
    event->accept();
    const bool tap = pressedOnBarrier_ && !card.contains(event->position().toPoint());
    pressedOnBarrier_ = false;
    return tap;
}

}  // namespace entrance
