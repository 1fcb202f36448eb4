#include "ui/shadow_painter.h"

#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/theme_tokens.h"

namespace theme {

namespace {

void boxPass(uchar* data, int length, int stride, int radius, std::vector<int>& line)
{
    if (radius <= 0 || length <= 0) return;
    line.assign(std::size_t(length), 0);
    for (int i = 0; i < length; ++i) line[std::size_t(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        if (i >= 0 && i < length) sum += line[std::size_t(i)];
    for (int i = 0; i < length; ++i) {
        data[i * stride] = uchar(sum / window);
        const int out = i - radius;
        const int in = i + radius + 1;
        if (out >= 0) sum -= line[std::size_t(out)];
        if (in < length) sum += line[std::size_t(in)];
    }
}

// A blurred squircle mask of `shape` logical pixels with `pad` around it,
// coloured, at the ratio.
QPixmap renderShadow(QSizeF shape, double radius, double blur, QColor color, double pad, qreal ratio)
{
    const QSize logical(int(std::ceil(shape.width() + 2 * pad)), int(std::ceil(shape.height() + 2 * pad)));
    QImage alpha(logical * ratio, QImage::Format_Alpha8);
    alpha.fill(0);
    alpha.setDevicePixelRatio(ratio);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(squirclePath(QRectF(QPointF(pad, pad), shape), radius), colors::black);
    }
    blurAlpha(alpha, blur / 2 * ratio);
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.setDevicePixelRatio(ratio);
    coloured.fill(color);
    {
        QPainter p(&coloured);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return QPixmap::fromImage(coloured);
}

// The shadow's shape: the box moved by the offset and grown by the spread.
QRectF shadowShape(const QRectF& box, const BoxShadow& shadow)
{
    return box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
}

// How far the blur reaches beyond the shape.
double shadowPad(const BoxShadow& shadow) { return std::ceil(shadow.blur * 1.5); }

}  // namespace

void blurAlpha(QImage& image, double sigma)
{
    if (sigma <= 0.1) return;
    if (image.format() != QImage::Format_Alpha8) image = image.convertToFormat(QImage::Format_Alpha8);
    // Three box passes of this radius approximate the Gaussian.
    const int radius = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxPass(image.scanLine(y), w, 1, radius, line);
        for (int x = 0; x < w; ++x) boxPass(image.bits() + x, h, int(image.bytesPerLine()), radius, line);
    }
}

void drawShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow)
{
    if (box.width() <= 0 || box.height() <= 0 || shadow.color.alpha() == 0) return;
    const QRectF shape = shadowShape(box, shadow);
    if (shape.width() <= 0 || shape.height() <= 0) return;
    const double r = std::clamp(radius + shadow.spread, 0.0, std::min(shape.width(), shape.height()) / 2);
    const double pad = shadowPad(shadow);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The corners need the curve's reach plus a pixel; the middle stretches.
    const double corner = std::ceil(r * 1.42) + 2;
    const bool slice = shape.width() > 2 * corner + 1 && shape.height() > 2 * corner + 1;
    const QSizeF sourceShape = slice ? QSizeF(2 * corner + 1, 2 * corner + 1) : shape.size();
    const QString key = QStringLiteral("mlv-shadow:%1:%2:%3:%4:%5:%6")
                            .arg(sourceShape.width())
                            .arg(sourceShape.height())
                            .arg(r)
                            .arg(shadow.blur)
                            .arg(shadow.color.rgba(), 8, 16)
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = renderShadow(sourceShape, r, shadow.blur, shadow.color, pad, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    const QRectF target = shape.adjusted(-pad, -pad, pad, pad);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!slice) {
        painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), pixmap.size()));
        painter.restore();
        return;
    }
    // Nine slices: the corners as they are, the edges and middle stretched.
    const double edge = corner + pad;  // logical size of a corner slice
    const double src = ratio;          // logical to source pixels
    const double sw = pixmap.width();
    const double sh = pixmap.height();
    const double xs[4] = {0, edge * src, sw - edge * src, sw};
    const double ys[4] = {0, edge * src, sh - edge * src, sh};
    const double xt[4] = {target.left(), target.left() + edge, target.right() - edge, target.right()};
    const double yt[4] = {target.top(), target.top() + edge, target.bottom() - edge, target.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            painter.drawPixmap(QRectF(QPointF(xt[col], yt[row]), QPointF(xt[col + 1], yt[row + 1])), pixmap,
                               QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
    painter.restore();
}

QRectF shadowBounds(const QRectF& box, const BoxShadow& shadow)
{
    const QRectF shape = shadowShape(box, shadow);
    if (box.width() <= 0 || box.height() <= 0 || shape.width() <= 0 || shape.height() <= 0 || shadow.color.alpha() == 0)
        return QRectF();
    const double pad = shadowPad(shadow);
    return shape.adjusted(-pad, -pad, pad, pad);
}

}  // namespace theme
