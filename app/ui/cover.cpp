/*
 * Asks the image slot for a cover at the physical width of the box while painting, then draws the
 * pixmap the slot holds at that moment, or a plain fill if the load failed. Cover is a widget
 * around one CoverArt, and setting its address only schedules the repaint that makes the request.
 */
#include "ui/cover.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/squircle.h"
#include "ui/theme.h"

namespace covers {

int decodeWidth(double width, std::optional<double> ratio)
{
    const double d = ratio && *ratio > 0 ? *ratio : kDefaultRatio;
    // The 1e-9 stops a rounding error from adding a pixel: 1.5 x 33 = 49.5 gives 50, while a
    // product a hair above 200 stays 200.
    return std::max(1, int(std::ceil(d * width - 1e-9)));
}

void paintClipped(QPainter& painter, const QPixmap& pixmap, const QRectF& box, double radius)
{
    if (pixmap.isNull() || box.isEmpty()) return;
    const double pw = pixmap.width();
    const double ph = pixmap.height();
    // The larger ratio fills the box on both axes and the path cuts the overhang: a 200 x 100
    // pixmap in a 50 x 50 box gets max(0.25, 0.5) = 0.5, so it is 100 x 50 and starts 25 left of
    // the box.
    const double scale = std::max(box.width() / pw, box.height() / ph);
    const QPointF origin(box.center().x() - pw * scale / 2, box.center().y() - ph * scale / 2);
    // A texture brush fills the squircle with anti-aliased edges, which a
    // clip path would not give.
    QBrush brush(pixmap);
    QTransform transform;
    // QTransform applies the later scale() to a point first, so the origin stays in painter units
    // and is not scaled itself.
    transform.translate(origin.x(), origin.y());
    transform.scale(scale, scale);
    brush.setTransform(transform);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillPath(theme::squirclePath(box, radius), brush);
    painter.restore();
}

}  // namespace covers

void CoverArt::request(const QPainter& painter, const QRectF& box)
{
    if (box.width() < 1 || box.height() < 1) return;
    const std::optional<double> ratio =
        painter.device() ? std::optional<double>(painter.device()->devicePixelRatioF()) : std::nullopt;
    slot_.request(url_, covers::decodeWidth(box.width(), ratio));
}

void CoverArt::paint(QPainter& painter, const QRectF& box, double radius)
{
    if (box.width() < 1 || box.height() < 1) return;
    request(painter, box);
    if (slot_.state() == ImageSlot::State::failed) {
        theme::squircle(radius).fill(QColor::fromRgba(theme::P.surface2)).paint(painter, box);
        return;
    }
    covers::paintClipped(painter, slot_.pixmap(), box, radius);
}

Cover::Cover(QString url, double width, double height, double radius, QWidget* parent)
    : QWidget(parent), width_(width), height_(height), radius_(radius), art_(this)
{
    art_.setUrl(url);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

void Cover::setUrl(const QString& url)
{
    art_.setUrl(url);
    update();
}

QSize Cover::sizeHint() const { return QSize(int(std::ceil(width_)), int(std::ceil(height_))); }

void Cover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    art_.paint(painter, QRectF(0, 0, width_, height_), radius_);
}
