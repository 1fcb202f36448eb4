#pragma once

// The icon set: named icons shipped as resources, drawn tinted in any colour.
// Sizes 16, 20 and 24 come from the raster folder of that size; other sizes
// from the vector file of the nearest folder above (16, 20, or the root for
// sizes over 20). Tinted pixmaps are cached by name, size, colour and device
// pixel ratio.

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

namespace icons {

// The asset path of an icon at a size: "assets/icons/png/24/play.png",
// "assets/icons/20/play.svg" ... (relative to the resource root).
QString fileFor(const QString& name, double size);

// Whether the icon set holds the name.
bool exists(const QString& name);

// The icon at size x size logical pixels in the colour, at the device pixel
// ratio; a transparent pixmap for an unknown name.
QPixmap pixmap(const QString& name, double size, const QColor& color, double ratio);

// The transition of animated switchers that only fades: the child is painted
// with the painter's opacity times the animation's value.
void fadeOnly(QPainter& painter, double value, const std::function<void(QPainter&)>& child);

}  // namespace icons

// A named icon drawn size x size and tinted; without a colour in the
// palette's text colour.
class Ico {
public:
    Ico(QString name, double size, std::optional<QColor> color = std::nullopt);

    const QString& name() const { return name_; }
    double size() const { return size_; }
    QColor color() const;

    // Draws the icon with its top-left corner at the point.
    void paint(QPainter& painter, QPointF topLeft) const;
    // Draws the icon centred in the box.
    void paintCentered(QPainter& painter, const QRectF& box) const;

private:
    QString name_;
    double size_;
    std::optional<QColor> color_;
};
