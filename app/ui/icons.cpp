/*
 * Turns an icon name, size and colour into a tinted pixmap and paints it. Ico takes the pixel
 * ratio from the paint device and asks icons::pixmap for the image. On a cache miss that function
 * loads the shape from the resources, recolours it and stores it in QPixmapCache, so repeated
 * paints skip the file work.
 */
#include "ui/icons.h"

#include <QFile>
#include <QImage>
#include <QPaintDevice>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace icons {

namespace {

// fileFor comes here only for sizes without a raster file: 14 gives "16/", 18 gives "20/" and 32
// the root folder.
QString sizeFolder(double size)
{
    if (size <= 16) return QStringLiteral("16/");
    if (size <= 20) return QStringLiteral("20/");
    return QString();
}

bool isRasterSize(double size) { return size == 16 || size == 20 || size == 24; }

// The icon's shape in white at the physical size: raster files are scaled
// smoothly, vector files rendered at that size.
QImage shapeOf(const QString& name, double size, int physical)
{
    QImage image(physical, physical, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The fill also makes the early returns below yield an
    // empty picture when the file is missing or unreadable.
    image.fill(theme::colors::clear);
    const QString path = QStringLiteral(":/") + fileFor(name, size);
    if (isRasterSize(size)) {
        QImage raster(path);
        if (raster.isNull()) return image;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(image.rect()), raster);
        return image;
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(image.rect()));
    return image;
}

}  // namespace

QString fileFor(const QString& name, double size)
{
    if (isRasterSize(size)) return QStringLiteral("assets/icons/png/%1/%2.png").arg(int(size)).arg(name);
    return QStringLiteral("assets/icons/") + sizeFolder(size) + name + QStringLiteral(".svg");
}

bool exists(const QString& name)
{
    // Only the vector file in the root folder is checked, whatever size is drawn later.
    return !name.isEmpty() && QFile::exists(QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg"));
}

QPixmap pixmap(const QString& name, double size, const QColor& color, double ratio)
{
    ratio = ratio > 0 ? ratio : 1.0;
    // Rounded up so that a fraction loses no pixel: size 18 at ratio 1.25 is 22.5, so 23. The
    // minimum of 1 avoids a null image.
    const int physical = std::max(1, int(std::ceil(size * ratio)));
    const QString key = QStringLiteral("ico|%1|%2|%3|%4").arg(name).arg(size).arg(color.rgba()).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;

    QImage image = shapeOf(name, size, physical);
    {
        // The colour replaces the shape's colour and keeps its alpha.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // The true ratio after rounding, 23 / 18 in the example above, keeps the logical size at 18.
    result.setDevicePixelRatio(double(physical) / size);
    QPixmapCache::insert(key, result);
    return result;
}

void fadeOnly(QPainter& painter, double value, const std::function<void(QPainter&)>& child)
{
    painter.save();
    // Multiplying keeps an outer fade in force: 0.5 inside 0.5 paints at 0.25. The clamp absorbs
    // animation values that overshoot.
    painter.setOpacity(painter.opacity() * std::clamp(value, 0.0, 1.0));
    child(painter);
    painter.restore();
}

}  // namespace icons

Ico::Ico(QString name, double size, std::optional<QColor> color)
    : name_(std::move(name)), size_(size), color_(std::move(color))
{}

// The palette is read at each call, so an icon without its own colour follows a palette change at
// the next paint.
QColor Ico::color() const { return color_.value_or(QColor::fromRgba(theme::P.text)); }

void Ico::paint(QPainter& painter, QPointF topLeft) const
{
    // The size must be positive because icons::pixmap divides by it.
    if (name_.isEmpty() || size_ <= 0) return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = icons::pixmap(name_, size_, color(), ratio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(topLeft, QSizeF(size_, size_)), image, QRectF(image.rect()));
    painter.restore();
}

void Ico::paintCentered(QPainter& painter, const QRectF& box) const
{
    paint(painter, QPointF(box.center().x() - size_ / 2, box.center().y() - size_ / 2));
}
