/*
 * Renders the widget into a pixmap, scales its alpha by a vertical gradient and draws it back at
 * the same offset.
 */
#include "pages/comments/bottom_fade.h"

#include <QLinearGradient>
#include <QPainter>

#include "pages/comments/theme_comments_tokens.h"

namespace comments {

void BottomFadeEffect::draw(QPainter* painter)
{
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF area(QPointF(0, 0), pixmap.deviceIndependentSize());
    {
        QPainter mask(&pixmap);
        // DestinationIn keeps the pixmap's colours and takes only the gradient's alpha. With from_
        // at 0.9, an area 500 high starts to fade at 450.
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(area.topLeft(), area.bottomLeft());
        fade.setColorAt(0, theme::comments::maskOpaque);
        fade.setColorAt(from_, theme::comments::maskOpaque);
        fade.setColorAt(1, theme::comments::maskClear);
        mask.fillRect(area, fade);
    }
    painter->drawPixmap(offset, pixmap);
}

}  // namespace comments
