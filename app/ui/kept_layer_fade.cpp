#include "ui/kept_layer_fade.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "ui/theme_tokens.h"

namespace {

// The part of the widget the painter paints now, in the widget's coordinates:
// where the repaint reaches (the engine's clip, in device pixels), or all of
// it when nothing limits it.
QRect paintedPart(const QPainter& painter, const QRect& bounds)
{
    QRect part = bounds;
    const QPaintEngine* engine = painter.paintEngine();
    const QRegion reach = engine ? engine->systemClip() : QRegion();
    bool invertible = false;
    const QTransform toWidget = painter.deviceTransform().inverted(&invertible);
    if (!reach.isEmpty() && invertible) part &= toWidget.mapRect(QRectF(reach.boundingRect())).toAlignedRect();
    if (painter.hasClipping()) part &= painter.clipBoundingRect().toAlignedRect();
    return part;
}

}  // namespace

KeptLayerFade::KeptLayerFade(QWidget* widget) : QGraphicsOpacityEffect(widget), widget_(widget)
{
    widget->setGraphicsEffect(this);
}

void KeptLayerFade::draw(QPainter* painter)
{
    const double shown = opacity();
    if (shown <= 0) return;
    if (shown >= 1 || !widget_) {
        drawSource(painter);
        return;
    }
    const QRect part = paintedPart(*painter, widget_->rect());
    if (part.isEmpty()) return;

    const qreal ratio = widget_->devicePixelRatioF();
    const QSize pixels(int(std::ceil(widget_->width() * ratio)), int(std::ceil(widget_->height() * ratio)));
    if (!layer_.holds(pixels, ratio)) layer_ = kept_layers::borrow(pixels, ratio);
    QImage& layer = layer_.image();
    {
        QPainter clear(&layer);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.fillRect(part, theme::colors::clear);
    }
    // Painting the widget from here paints it as it is, without this effect.
    widget_->render(&layer, part.topLeft(), QRegion(part), QWidget::DrawChildren);

    painter->save();
    painter->setOpacity(painter->opacity() * shown);
    const QRectF source(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio);
    painter->drawImage(QPointF(part.topLeft()), layer, source);
    painter->restore();
}
