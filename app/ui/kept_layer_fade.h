#pragma once

// The fade of a whole page: draws its widget as QGraphicsOpacityEffect does
// (the widget rendered into a layer, the layer drawn at the opacity), but
// keeps the layer from frame to frame (and from fade to fade, see
// kept_layers.h) and renders only the part being painted. A window-sized
// layer made anew for every frame costs more in fresh memory than painting
// the page itself.

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include "ui/kept_layers.h"

class KeptLayerFade : public QGraphicsOpacityEffect {
    Q_OBJECT

public:
    // The widget takes the effect and owns it.
    explicit KeptLayerFade(QWidget* widget);

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> widget_;
    kept_layers::Loan layer_;
};
