#pragma once

// The artwork of a playlist card or an artist bubble: the picture covering
// its box, or without one (or when it fails to load) a faint tile with a
// note in the middle. The owner clips it to its own shape.

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "ui/image_service.h"

class QPainter;

namespace library {

// What one artwork keeps between paints: its address and the loaded image.
class ArtSlot {
public:
    ArtSlot(QWidget* owner, QString url) : url_(std::move(url)), slot_(owner) {}

    const QString& url() const { return url_; }
    // The picture's state; empty for an artwork without an address.
    ImageSlot::State state() const { return slot_.state(); }
    ImageSlot& image() { return slot_; }

private:
    QString url_;
    ImageSlot slot_;
};

// Paints the artwork filling `clip`: the picture covering `box` (scaled by
// `scale` about the box's centre) or, without one, the tile with the note
// `iconSize` px large. Asks for the picture at the box's width.
void _art(QPainter& painter, ArtSlot& art, const QPainterPath& clip, const QRectF& box, double iconSize,
          double scale = 1);

}  // namespace library
