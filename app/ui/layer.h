#pragma once

// An offscreen layer for masks the painter cannot do in place (destination-in
// gradients, source-atop tints): content is painted into an
// ARGB32_Premultiplied image at the device pixel ratio, then masked, then
// drawn back where it belongs.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>

namespace theme {

class Layer {
public:
    // A layer over `rect` of the target's coordinates. Painting on painter()
    // uses the target's coordinates before its transform.
    Layer(QPainter& target, const QRectF& rect);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    QPainter& painter() { return *painter_; }
    // Paints over what the layer holds with the mode (destination-in keeps the
    // content where the mask is opaque; source-atop tints it).
    void composite(QPainter::CompositionMode mode, const std::function<void(QPainter&)>& paint);
    // Draws the layer into the target; the destructor does it when not done.
    void finish();

private:
    QPainter& target_;
    QRectF rect_;
    QImage image_;
    std::optional<QPainter> painter_;
    bool finished_ = false;
};

}  // namespace theme
