#pragma once

// The device pixels a widget's paint lands on, for drawing done by our own
// loops rather than the painter. When the painter paints straight into an
// image (a raster backing store, a grab, a render into an image) that very
// image is drawn into, within the painter's clip of the paint; otherwise a
// kept picture of the widget is drawn into and laid 1:1 at the end.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

namespace coverflow {

class DeviceCanvas {
public:
    // Starts drawing on what `p` paints into, within `clip` (the painter's
    // logical px); false when nothing of it can be drawn. The painter must
    // not be drawn with, nor its transform changed, until end().
    bool begin(QPainter& p, const QRectF& clip);
    // Lays the kept picture when one was drawn into.
    void end(QPainter& p);

    QImage& image() { return kept_ ? picture_ : *device_; }
    // Where drawing may land, in the image's px.
    const QRect& clip() const { return clip_; }
    // Logical px of the painter to the image's px.
    const QTransform& toImage() const { return toImage_; }
    // Drawing goes into the image under the painter (not a kept picture).
    bool direct() const { return !kept_; }

private:
    QImage* device_ = nullptr;
    QImage picture_;
    bool kept_ = false;
    QRect clip_;
    QTransform toImage_;
};

}  // namespace coverflow
