#pragma once

// A box shadow drawn without the pixmap cache that only the GUI thread may
// use: for a picture made on a pool thread. It paints what drawShadow paints.

#include <QPainter>
#include <QRectF>

#include "ui/squircle.h"

namespace theme {

void drawShadowOnAnyThread(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);

}  // namespace theme
