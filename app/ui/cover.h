#pragma once

// Cover images clipped to a squircle: decoded at the width they are shown at
// (times the device pixel ratio), scaled to cover their box and centred. A
// new address keeps the previous image until the new one arrives; while
// nothing has loaded the box stays empty, and a failed image fills it with
// the palette's surface2.

#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "ui/image_service.h"

namespace covers {

// The ratio assumed when the view's is not known.
inline constexpr double kDefaultRatio = 2.0;

// ceil(ratio x width) physical pixels, at least 1.
int decodeWidth(double width, std::optional<double> ratio);

// Draws a pixmap scaled to cover the box and centred, clipped with
// anti-aliasing to a squircle of the radius.
void paintClipped(QPainter& painter, const QPixmap& pixmap, const QRectF& box, double radius);

}  // namespace covers

// The cover of a composite view: the owner calls paint() for each box it
// shows (which also requests the image at that box's width).
class CoverArt {
public:
    explicit CoverArt(QWidget* owner) : slot_(owner) {}

    void setUrl(const QString& url) { url_ = url; }
    const QString& url() const { return url_; }
    // Loads start from the event loop, not inside the paint that asks.
    void setDeferred(bool deferred) { slot_.setDeferred(deferred); }
    void paint(QPainter& painter, const QRectF& box, double radius);
    // Asks for the image at the width the painter would show the box at,
    // without drawing it (for owners that draw it from a cache of their own).
    void request(const QPainter& painter, const QRectF& box);
    // Asks for the image decoded `pixels` wide.
    void requestPixels(int pixels) { slot_.request(url_, pixels); }
    const ImageSlot& slot() const { return slot_; }

private:
    QString url_;
    ImageSlot slot_;
};

// A cover on its own: width x height with the corner radius.
class Cover : public QWidget {
    Q_OBJECT

public:
    Cover(QString url, double width, double height, double radius, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    const QString& url() const { return art_.url(); }
    ImageSlot::State state() const { return art_.slot().state(); }
    const ImageSlot& slot() const { return art_.slot(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double width_;
    double height_;
    double radius_;
    CoverArt art_;
};
