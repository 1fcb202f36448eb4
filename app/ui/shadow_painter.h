#pragma once

// Box shadows of squircles: blurred once per (size class, radius, blur,
// spread, colour, device pixel ratio), kept in QPixmapCache and drawn
// nine-sliced, so a list of cards costs nine pixmap copies per card.

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "ui/squircle.h"

namespace theme {

// Paints the shadow of a squircle box (the box itself is not filled).
void drawShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);
// Paints what drawShadow paints without the pixmap cache, which only the GUI
// thread may use: for a picture made on a pool thread.
void drawShadowOnAnyThread(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);
// Where drawShadow paints for a box (blur included).
QRectF shadowBounds(const QRectF& box, const BoxShadow& shadow);

// Blurs the alpha of an image in place (three box passes, close to a Gaussian
// of the given standard deviation in pixels).
void blurAlpha(QImage& image, double sigma);

}  // namespace theme
