#include "pages/coverflow/device_canvas.h"

#include <QPaintEngine>
#include <cmath>

#include "ui/device_pixels.h"

namespace coverflow {

namespace {

// The image a raster painter draws into, when it can take 32-bit
// premultiplied pixels laid over it.
QImage* rasterImageOf(QPainter& p)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) return nullptr;
    return image;
}

}  // namespace

bool DeviceCanvas::begin(QPainter& p, const QRectF& clip)
{
    device_ = rasterImageOf(p);
    const QTransform device = p.deviceTransform();
    const QRegion system = device_ ? p.paintEngine()->systemClip() : QRegion();
    // Only a paint of one rectangle, not rotated or sheared, is drawn into
    // directly: anything else is left to the painter.
    if (device_ && (device.type() > QTransform::TxScale || system.rectCount() > 1 ||
                    (p.hasClipping() && p.clipRegion().rectCount() > 1)))
        device_ = nullptr;
    kept_ = device_ == nullptr;
    if (!kept_) {
        toImage_ = device;
        clip_ = device.mapRect(clip).toRect() & device_->rect();
        if (!system.isEmpty()) clip_ &= system.boundingRect();
        if (p.hasClipping()) clip_ &= device.mapRect(p.clipBoundingRect()).toRect();
    } else {
        const double ratio = device_pixels::ratioOf(p);
        const QSize pixels(int(std::ceil(clip.right() * ratio)), int(std::ceil(clip.bottom() * ratio)));
        if (picture_.size() != pixels || !picture_.isDetached())
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.fill(0);
        toImage_ = QTransform::fromScale(ratio, ratio);
        clip_ = toImage_.mapRect(clip).toRect() & picture_.rect();
    }
    return !clip_.isEmpty();
}

void DeviceCanvas::end(QPainter& p)
{
    if (!kept_ || picture_.isNull()) return;
    // Laid in the painter's logical px, as begin() found them.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(QPointF(), QSizeF(picture_.size()) / toImage_.m11()), picture_);
    p.restore();
}

}  // namespace coverflow
