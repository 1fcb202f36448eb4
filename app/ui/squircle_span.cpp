/*
 * Draws a horizontal part of a filled squircle by copying columns from a cached picture of the
 * whole shape. paintSquircleSpan limits the range to the box, then splits it into a partly covered
 * first column, a run of whole ones and a partly covered last one. Moving an end changes only what
 * is copied, not the picture. QPixmapCache ties this to the GUI thread.
 */
#include "ui/squircle_span.h"

#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>

#include "ui/device_pixels.h"
#include "ui/kept_picture.h"
#include "ui/squircle.h"

namespace theme {

namespace {

QPixmap filledSquircle(QSizeF size, double radius, const QColor& color, double ratio)
{
    // Rounded up so that a fractional edge keeps its column: 100.3 at ratio 1.5 is 150.45, hence
    // 151 pixels.
    const QSize pixels(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // Every input of the drawing is in the key; one left out would return a picture made for other
    // values.
    const QString key = QStringLiteral("mlv-squircle-span:%1:%2:%3:%4:%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.rgba(), 8, 16)
                            .arg(ratio);
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) return picture;
    picture = drawnPicture(pixels, ratio,
                           [&](QPainter& p) { p.fillPath(squirclePath(QRectF(QPointF(0, 0), size), radius), color); });
    QPixmapCache::insert(key, picture);
    return picture;
}

}  // namespace

void paintSquircleSpan(QPainter& painter, const QRectF& box, double radius, const QColor& color, double from, double to)
{
    from = std::max(from, 0.0);
    to = std::min(to, box.width());
    if (to <= from || box.height() <= 0 || color.alpha() == 0) return;
    const double ratio = device_pixels::ratioOf(painter);
    const QPixmap picture = filledSquircle(box.size(), radius, color, ratio);
    // In device pixels from the box's left edge.
    const double start = from * ratio;
    const double end = to * ratio;
    // Copies device columns first up to but not including last; source is in picture pixels,
    // target in painter coordinates.
    const auto copy = [&](int first, int last, double opacity) {
        if (last <= first || opacity <= 0) return;
        const QRectF source(first, 0, last - first, picture.height());
        const QRectF target(box.left() + first / ratio, box.top(), (last - first) / ratio, picture.height() / ratio);
        if (opacity >= 1) {
            painter.drawPixmap(target, picture, source);
            return;
        }
        const double before = painter.opacity();
        painter.setOpacity(before * opacity);
        painter.drawPixmap(target, picture, source);
        painter.setOpacity(before);
    };
    const int firstWhole = int(std::ceil(start));
    const int lastWhole = int(std::floor(end));
    // From 10.2 to 10.7, firstWhole is 11 and lastWhole 10, so column 10 is drawn at opacity 0.5.
    if (lastWhole < firstWhole) {
        // The range lies inside one pixel.
        copy(lastWhole, lastWhole + 1, end - start);
        return;
    }
    // From 10.25 to 20.5, column 10 gets 0.75, columns 11 to 19 are whole and column 20 gets 0.5.
    // A whole start gives opacity 0, so copy skips column -1 at the left edge.
    copy(firstWhole - 1, firstWhole, firstWhole - start);
    copy(firstWhole, lastWhole, 1.0);
    copy(lastWhole, lastWhole + 1, end - lastWhole);
}

}  // namespace theme
