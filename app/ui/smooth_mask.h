#pragma once

// A smooth rounded mask: content painted through it keeps only what lies
// inside a squircle, with anti-aliased edges. The mask image is rasterised
// once per pixel size, device pixel ratio and radius, and reused.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>

namespace shell {

class SmoothRRectMask {
public:
    static constexpr int kMaxPixels = 4096;
    static constexpr double kDefaultRatio = 2.0;

    explicit SmoothRRectMask(double radius) : radius_(radius) {}

    // Paints the child into a layer over the rectangle and masks it there
    // (destination-in). ratio: the view's device pixel ratio, 0 when unknown.
    void paint(QPainter& painter, const QRectF& rect, double ratio, const std::function<void(QPainter&)>& child);

    // The mask for a logical size at a ratio: made again only when the pixel
    // size, the ratio or the radius differ from the last one.
    const QImage& maskFor(QSizeF size, double ratio);

    // The pixel size of a logical size at a ratio: rounded, clamped to 1..4096.
    static QSize pixelSize(QSizeF size, double ratio);

    int builds() const { return builds_; }
    double radius() const { return radius_; }

private:
    double radius_;
    QImage mask_;
    QSize pixels_;
    double ratio_ = 0;
    double maskRadius_ = -1;
    int builds_ = 0;
};

}  // namespace shell
