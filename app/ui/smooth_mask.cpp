/*
 * Cuts painted content to a squircle. paint takes the mask from maskFor first, lets the child
 * paint into a layer, multiplies that layer by the mask and finishes it. The mask stays in the
 * object, so repeated paints at one size rasterise nothing.
 */
#include "ui/smooth_mask.h"

#include <algorithm>
#include <cmath>

#include "ui/layer.h"
#include "ui/squircle.h"
#include "ui/theme_tokens.h"

namespace shell {

QSize SmoothRRectMask::pixelSize(QSizeF size, double ratio)
{
    const auto side = [ratio](double logical) {
        const double v = std::round(logical * ratio);
        // NaN or infinity becomes 1, because std::clamp passes NaN through and converting it to
        // int is undefined.
        return int(std::clamp(std::isfinite(v) ? v : 1.0, 1.0, double(kMaxPixels)));
    };
    return QSize(side(size.width()), side(size.height()));
}

const QImage& SmoothRRectMask::maskFor(QSizeF size, double ratio)
{
    const double r = ratio > 0 ? ratio : kDefaultRatio;
    const QSize pixels = pixelSize(size, r);
    if (!mask_.isNull() && pixels == pixels_ && r == ratio_ && radius_ == maskRadius_) return mask_;
    const double w = std::max(size.width(), 1e-6);
    const double h = std::max(size.height(), 1e-6);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::colors::clear);
    {
        // The inner block ends the painter before the image is moved into mask_.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Each axis has its own factor, so the shape fills the rounded pixel size: 10.3 wide at
        // ratio 2 gives 21 pixels and a factor of 21 / 10.3.
        p.scale(pixels.width() / w, pixels.height() / h);
        p.fillPath(theme::squirclePath(QRectF(0, 0, w, h), radius_), theme::colors::white);
    }
    mask_ = std::move(image);
    pixels_ = pixels;
    ratio_ = r;
    maskRadius_ = radius_;
    ++builds_;
    return mask_;
}

void SmoothRRectMask::paint(QPainter& painter, const QRectF& rect, double ratio,
                            const std::function<void(QPainter&)>& child)
{
    if (rect.width() < 1 || rect.height() < 1) return;
    const QImage& mask = maskFor(rect.size(), ratio);
    // The layer paints in the painter's coordinates and is drawn back through its transform.
    theme::Layer layer(painter, rect);
    child(layer.painter());
    layer.composite(QPainter::CompositionMode_DestinationIn, [&](QPainter& q) {
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        q.drawImage(rect, mask);
    });
    layer.finish();
}

}  // namespace shell
