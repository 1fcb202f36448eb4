#include "ui/strip_paint.h"

#include <cmath>

#include "ui/device_pixels.h"

namespace theme {

namespace {

// Runs `paint` once per strip of device lines between y = top and y =
// bottom (painter coordinates), clipped to the strip, which spans `left` to
// `right`. The strips meet on whole device pixels, so each line is drawn once.
template <typename Paint>
void inStrips(QPainter& painter, double left, double right, double top, double bottom, Paint&& paint)
{
    const double ratio = device_pixels::ratioOf(painter);
    const int first = int(std::floor(top * ratio));
    const int last = int(std::ceil(bottom * ratio));
    if (last - first <= kStripLines) {
        paint();
        return;
    }
    for (int line = first; line < last; line += kStripLines) {
        painter.save();
        painter.setClipRect(QRectF(left, line / ratio, right - left, std::min(kStripLines, last - line) / ratio),
                            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

}  // namespace

void drawScaledImage(QPainter& painter, QPointF at, double scale, const QImage& image)
{
    if (image.isNull() || scale <= 0) return;
    const QSizeF size = image.deviceIndependentSize() * scale;
    painter.save();
    // Smoothed inside; the picture's own clear border makes its outline's
    // smoothing needless, and without it each line is one span.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing, false);
    inStrips(painter, at.x() - 1, at.x() + size.width() + 1, at.y(), at.y() + size.height(), [&] {
        painter.save();
        painter.translate(at);
        painter.scale(scale, scale);
        painter.drawImage(QPointF(0, 0), image);
        painter.restore();
    });
    painter.restore();
}

void fillInStrips(QPainter& painter, const QRectF& rect, const QBrush& brush)
{
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    inStrips(painter, rect.left(), rect.right(), rect.top(), rect.bottom(), [&] { painter.fillRect(rect, brush); });
    painter.restore();
}

}  // namespace theme
