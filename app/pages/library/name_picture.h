#pragma once

// A bubble's name as a picture: drawn once per colour, background, ratio and
// place between two device pixels, and copied on every frame after. Glyphs
// blended straight onto a frame take the painter's slow path, which splits
// every name into parts for the thread pool and waits for them: a frame of
// many names then costs more than its budget on a busy machine.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QStaticText>

namespace library {

class NamePicture {
public:
    // Paints `text` in `font` and `ink` with its top-left corner at `at`; the
    // text takes `box`. Under a scaled or turned painter it is drawn straight.
    void paint(QPainter& painter, QPointF at, const QStaticText& text, const QFont& font, QSizeF box,
               const QColor& ink);

private:
    QImage picture_;
    QRgb ink_ = 0;
    QRgb ground_ = 0;
    double ratio_ = 0;
    QPointF offset_;
};

// Turns a picture of ink drawn over an opaque `ground` into the same ink over
// nothing: each pixel's share of ink, read from the colour channel in which
// ink and ground differ most, becomes its coverage. Laid over the ground, the
// picture gives back the pixels drawn on it, their edges blended as the
// painter blends them over an opaque frame.
void liftOffGround(QImage& picture, const QColor& ground, const QColor& ink);

}  // namespace library
