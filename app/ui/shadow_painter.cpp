/*
 * Draws the blurred shadow of a rounded box by rendering a coloured picture and fitting it to the
 * target. planShadow works out the shape, the padding and whether nine slices will do,
 * renderShadowImage paints and blurs the mask, and drawPlanned puts the picture on the painter.
 * drawShadow keeps pictures in QPixmapCache, while drawShadowOnAnyThread renders a QImage on each
 * call; both use the same plan, so their geometry agrees.
 */
#include "ui/shadow_painter.h"

#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

#include "ui/theme_tokens.h"

namespace theme {

namespace {

// Runs one box blur in place along a row (stride 1) or a column (stride of one image line). The
// values are copied to line first, because data is overwritten while later windows still need the
// originals. The caller owns line so its memory is reused between calls.
void boxPass(uchar* data, int length, int stride, int radius, std::vector<int>& line)
{
    if (radius <= 0 || length <= 0) return;
    line.assign(std::size_t(length), 0);
    for (int i = 0; i < length; ++i) line[std::size_t(i)] = data[i * stride];
    // Pixels beyond the ends count as zero but the divisor stays the same, so the edges fade. With
    // radius 1, the values 0 0 255 0 0 become 0 85 85 85 0.
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        if (i >= 0 && i < length) sum += line[std::size_t(i)];
    for (int i = 0; i < length; ++i) {
        data[i * stride] = uchar(sum / window);
        // The sum slides along: one value leaves and one enters, so the cost per pixel does not
        // grow with the radius.
        const int out = i - radius;
        const int in = i + radius + 1;
        if (out >= 0) sum -= line[std::size_t(out)];
        if (in < length) sum += line[std::size_t(in)];
    }
}

// A blurred squircle mask of `shape` logical pixels with `pad` around it,
// coloured, at the ratio.
QImage renderShadowImage(QSizeF shape, double radius, double blur, QColor color, double pad, qreal ratio)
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
    // Sigma is half the blur, times the ratio because the blur works on device pixels: a blur of
    // 24 at ratio 2 gives 24. The padding of 1.5 blurs therefore covers three sigmas.
    blurAlpha(alpha, blur / 2 * ratio);
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.setDevicePixelRatio(ratio);
    coloured.fill(color);
    {
        QPainter p(&coloured);
        // Keeps the solid colour only as far as the mask is opaque, multiplying the colour's own
        // alpha by the mask's.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    return coloured;
}

// The shadow's shape: the box moved by the offset and grown by the spread.
QRectF shadowShape(const QRectF& box, const BoxShadow& shadow)
{
    return box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
}

// How far the blur reaches beyond the shape.
double shadowPad(const BoxShadow& shadow) { return std::ceil(shadow.blur * 1.5); }

}  // namespace

// Blurs the image in place, first converting it to Alpha8 if needed; a sigma up to 0.1 leaves it
// untouched. For sigma 4 the root of 12 * 16 / 3 + 1 is about 8.06, and half of it rounds to a
// radius of 4, a window of 9 pixels.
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
        // Rows and columns can be blurred separately because a box blur is separable. Columns step
        // by bytesPerLine, not the width, since QImage pads its lines.
        for (int y = 0; y < h; ++y) boxPass(image.scanLine(y), w, 1, radius, line);
        for (int x = 0; x < w; ++x) boxPass(image.bits() + x, h, int(image.bytesPerLine()), radius, line);
    }
}

namespace {

// The picture a shadow is sliced from and where its slices go.
struct ShadowPlan {
    // Where the picture goes, in the painter's coordinates, with the padding included.
    QRectF target;
    // The size of the shape in the picture, in logical pixels and without the padding.
    QSizeF sourceShape;
    double radius = 0;
    double pad = 0;
    // How far a corner slice reaches into the shape; the padding is added when slicing.
    double corner = 0;
    bool slice = false;
    qreal ratio = 1;
};

std::optional<ShadowPlan> planShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow)
{
    if (box.width() <= 0 || box.height() <= 0 || shadow.color.alpha() == 0) return std::nullopt;
    const QRectF shape = shadowShape(box, shadow);
    // A negative spread can use up the shape: a 10 px box with a spread of -5 has nothing left.
    if (shape.width() <= 0 || shape.height() <= 0) return std::nullopt;
    ShadowPlan plan;
    // The radius grows with the spread but stays within half the shorter side: radius 12 on a 40
    // by 20 shape becomes 10.
    plan.radius = std::clamp(radius + shadow.spread, 0.0, std::min(shape.width(), shape.height()) / 2);
    plan.pad = shadowPad(shadow);
    plan.ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The corners need the curve's reach plus a pixel; the middle stretches.
    plan.corner = std::ceil(plan.radius * 1.42) + 2;
    // Radius 10 gives a corner of 15 + 2 = 17 and a source of 35 by 35. Shapes larger than that
    // both ways share this one picture, whatever their size; others are rendered at their own
    // size.
    plan.slice = shape.width() > 2 * plan.corner + 1 && shape.height() > 2 * plan.corner + 1;
    plan.sourceShape = plan.slice ? QSizeF(2 * plan.corner + 1, 2 * plan.corner + 1) : shape.size();
    plan.target = shape.adjusted(-plan.pad, -plan.pad, plan.pad, plan.pad);
    return plan;
}

// Draws a QPixmap or a QImage of the plan's source.
template <typename Picture>
void drawPlanned(QPainter& painter, const ShadowPlan& plan, const Picture& picture)
{
    const auto draw = [&](const QRectF& to, const QRectF& from) {
        if constexpr (std::is_same_v<Picture, QPixmap>)
            painter.drawPixmap(to, picture, from);
        else
            painter.drawImage(to, picture, from);
    };
    const QRectF& target = plan.target;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!plan.slice) {
        // Source rectangles are in the picture's device pixels, target ones in logical units.
        draw(target, QRectF(QPointF(0, 0), picture.size()));
        painter.restore();
        return;
    }
    // Nine slices: the corners as they are, the edges and middle stretched.
    const double edge = plan.corner + plan.pad;  // logical size of a corner slice
    const double src = plan.ratio;               // logical to source pixels
    const double sw = picture.width();
    const double sh = picture.height();
    // With corner 17, padding 36 and ratio 2, the edge is 53 and the picture 214 pixels wide. The
    // cuts fall at 106 and 108, leaving one logical pixel to stretch.
    const double xs[4] = {0, edge * src, sw - edge * src, sw};
    const double ys[4] = {0, edge * src, sh - edge * src, sh};
    const double xt[4] = {target.left(), target.left() + edge, target.right() - edge, target.right()};
    const double yt[4] = {target.top(), target.top() + edge, target.bottom() - edge, target.bottom()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            draw(QRectF(QPointF(xt[col], yt[row]), QPointF(xt[col + 1], yt[row + 1])),
                 QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])));
    painter.restore();
}

}  // namespace

void drawShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow)
{
    const std::optional<ShadowPlan> plan = planShadow(painter, box, radius, shadow);
    if (!plan) return;
    // The key must hold whatever changes the picture. The padding follows from the blur, the
    // spread is already in the shape and radius, and the offset only moves the target.
    const QString key = QStringLiteral("mlv-shadow:%1:%2:%3:%4:%5:%6")
                            .arg(plan->sourceShape.width())
                            .arg(plan->sourceShape.height())
                            .arg(plan->radius)
                            .arg(shadow.blur)
                            .arg(shadow.color.rgba(), 8, 16)
                            .arg(plan->ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(
            renderShadowImage(plan->sourceShape, plan->radius, shadow.blur, shadow.color, plan->pad, plan->ratio));
        QPixmapCache::insert(key, pixmap);
    }
    // Draws the local pixmap, so it does not matter whether the cache kept it.
    drawPlanned(painter, *plan, pixmap);
}

void drawShadowOnAnyThread(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow)
{
    const std::optional<ShadowPlan> plan = planShadow(painter, box, radius, shadow);
    if (!plan) return;
    drawPlanned(painter, *plan,
                renderShadowImage(plan->sourceShape, plan->radius, shadow.blur, shadow.color, plan->pad, plan->ratio));
}

// Gives the area drawShadow covers, or an empty rectangle when it would draw nothing. A 100 by 50
// box at the origin with blur 10, spread 2 and offset (0, 4) gives x from -17 to 117 and y from
// -13 to 71. It has to stay in step with planShadow.
QRectF shadowBounds(const QRectF& box, const BoxShadow& shadow)
{
    const QRectF shape = shadowShape(box, shadow);
    if (box.width() <= 0 || box.height() <= 0 || shape.width() <= 0 || shape.height() <= 0 || shadow.color.alpha() == 0)
        return QRectF();
    const double pad = shadowPad(shadow);
    return shape.adjusted(-pad, -pad, pad, pad);
}

}  // namespace theme
