#include "ui/entrance_effect.h"

#include <QPainter>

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
