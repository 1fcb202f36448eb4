/*
 * Collects painting in an offscreen image sized in device pixels and puts the result on the target
 * once, from finish() or the destructor.
 */
#include "ui/layer.h"

#include <cmath>

#include "ui/theme_tokens.h"

namespace theme {

Layer::Layer(QPainter& target, const QRectF& rect) : target_(target), rect_(rect.toAlignedRect())
{
    const qreal ratio = target.device() ? target.device()->devicePixelRatioF() : 1.0;
    // Rounding up keeps the last partial pixel: 10 units at ratio 1.25 take 13 pixels. An empty
    // rect still gets one pixel, so the image can be painted on.
    const QSize size(std::max(1, int(std::ceil(rect_.width() * ratio))),
                     std::max(1, int(std::ceil(rect_.height() * ratio))));
    image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(colors::clear);
    painter_.emplace(&image_);
    painter_->setRenderHints(target.renderHints());
    painter_->translate(-rect_.topLeft());
}

Layer::~Layer() { finish(); }

void Layer::composite(QPainter::CompositionMode mode, const std::function<void(QPainter&)>& paint)
{
    painter_->save();
    painter_->setCompositionMode(mode);
    paint(*painter_);
    painter_->restore();
}

void Layer::finish()
{
    if (finished_) return;
    finished_ = true;
    // Painting on the image ends before it is drawn, so painter() and composite() must not be used
    // after this.
    painter_.reset();
    target_.drawImage(rect_.topLeft(), image_);
}

}  // namespace theme
