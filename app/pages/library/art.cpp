/*
 * Paints one artwork into a clip path: it asks for the picture at the size drawn, fills the clip
 * with it as a brush, and falls back to a tile with a note when there is no address or loading
 * failed.
 */
#include "pages/library/art.h"

#include <QPainter>

#include "pages/library/theme_library_tokens.h"
#include "ui/cover.h"
#include "ui/icons.h"

namespace library {

void _art(QPainter& painter, ArtSlot& art, const QPainterPath& clip, const QRectF& box, double iconSize, double scale)
{
    if (box.width() < 1 || box.height() < 1) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    bool drawn = false;
    if (!art.url().isEmpty()) {
        const std::optional<double> ratio =
            painter.device() ? std::optional<double>(painter.device()->devicePixelRatioF()) : std::nullopt;
        // Asked for on each paint, at the scaled width and the device's pixel ratio, so a larger
        // box gets a picture to match.
        art.image().request(art.url(), covers::decodeWidth(box.width() * scale, ratio));
        const QPixmap& pixmap = art.image().pixmap();
        // A pixmap already there is drawn even while the slot is still loading.
        if (art.image().state() != ImageSlot::State::failed && !pixmap.isNull()) {
            const QRectF shown(box.center().x() - box.width() * scale / 2, box.center().y() - box.height() * scale / 2,
                               box.width() * scale, box.height() * scale);
            // The larger ratio covers the box: a 200 x 400 picture in a 100 x 100 box gets 0.5,
            // becomes 100 x 200, and the clip cuts 50 above and below.
            const double s = std::max(shown.width() / pixmap.width(), shown.height() / pixmap.height());
            QTransform transform;
            transform.translate(shown.center().x() - pixmap.width() * s / 2,
                                shown.center().y() - pixmap.height() * s / 2);
            transform.scale(s, s);
            QBrush brush(pixmap);
            brush.setTransform(transform);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.fillPath(clip, brush);
            drawn = true;
        }
        // Still loading: nothing yet.
        if (!drawn && art.image().state() != ImageSlot::State::failed) {
            painter.restore();
            return;
        }
    }
    if (!drawn) {
        painter.fillPath(clip, theme::library_art::fill);
        Ico(QStringLiteral("music"), iconSize, theme::library_art::glyph).paintCentered(painter, box);
    }
    painter.restore();
}

}  // namespace library
