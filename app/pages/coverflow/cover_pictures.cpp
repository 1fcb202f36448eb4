#include "pages/coverflow/cover_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "ui/icons.h"

namespace coverflow {

namespace {

// The alpha bits of a 32-bit pixel.
constexpr quint32 kOpaque = 255u << 24;

// The glyph of the placeholder at a side of 487.2 px.
constexpr double kGlyphShare = 96 / 487.2;

}  // namespace

const CoverPicture& CoverPictures::_art(int key, const QString& url, bool isArtist, double size, double pixelRatio)
{
    const double ratio = pixelRatio > 0 ? pixelRatio : 2.0;
    std::shared_ptr<Entry>& entry = entries_[key];
    if (!entry) entry = std::make_shared<Entry>(owner_);
    Entry& e = *entry;
    if (e.url != url || e.artist != isArtist) {
        e.url = url;
        e.artist = isArtist;
        e.image = -1;
    }
    if (!url.isEmpty()) e.slot.request(url, decodeWidth(size, ratio));
    const QSize pixels(int(std::ceil(size * ratio)), int(std::ceil(size * ratio)));
    const int state = url.isEmpty() ? -1 : int(e.slot.state());
    const qint64 image = url.isEmpty() ? 0 : e.slot.pixmap().cacheKey();
    if (e.pixels != pixels || e.ratio != ratio || e.state != state || e.image != image) {
        e.pixels = pixels;
        e.ratio = ratio;
        e.state = state;
        e.image = image;
        draw(e, size, ratio);
    }
    return e.picture;
}

QImage CoverPictures::albumFace(const Entry& e)
{
    // An album's image, decoded at about the shown width, is used as it
    // comes (its middle square), on black where it lets light through:
    // drawing it into a square of its own costs more than all a frame's
    // other work when covers come into view fast.
    const QPixmap& pixmap = e.slot.pixmap();
    if (e.url.isEmpty() || e.slot.state() == ImageSlot::State::failed || pixmap.isNull() || pixmap.width() < 1 ||
        pixmap.height() < 1)
        return {};
    const int side = std::min(pixmap.width(), pixmap.height());
    QImage image = pixmap.toImage();
    if (image.width() != image.height())
        image = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    if (image.hasAlphaChannel()) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        // Premultiplied colours over black are the colours themselves.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) line[x] |= kOpaque;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    image.setDevicePixelRatio(1);
    return image;
}

void CoverPictures::draw(Entry& e, double size, double ratio)
{
    namespace look = theme::coverflow;
    CoverPicture& picture = e.picture;
    if (e.pixels.isEmpty()) {
        picture = {};
        return;
    }
    const QRectF box(0, 0, size, size);
    QPainterPath shape;
    if (e.artist)
        shape.addEllipse(box);
    else
        shape.addRect(box);

    // A square is opaque: copying it needs no blending.
    QImage face = e.artist ? QImage() : albumFace(e);
    picture.loaded = !face.isNull();
    if (face.isNull()) {
        face = QImage(e.pixels, e.artist ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        face.setDevicePixelRatio(ratio);
        face.fill(theme::colors::clear);
        QPainter q(&face);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        const QPixmap& pixmap = e.slot.pixmap();
        const bool loaded =
            !e.url.isEmpty() && e.slot.state() != ImageSlot::State::failed && !pixmap.isNull() && pixmap.width() > 0;
        picture.loaded = loaded;
        if (loaded) {
            // Scaled to cover the square, centred.
            const double s = std::max(size / pixmap.width(), size / pixmap.height());
            QTransform place;
            place.translate((size - pixmap.width() * s) / 2, (size - pixmap.height() * s) / 2);
            place.scale(s, s);
            QBrush brush(pixmap);
            brush.setTransform(place);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            q.fillPath(shape, brush);
        } else {
            q.fillPath(shape, look::placeholder);
            Ico(e.artist ? QStringLiteral("user") : QStringLiteral("music"), size * kGlyphShare,
                theme::wa(look::placeholderGlyphAlpha))
                .paintCentered(q, box);
        }
    }

    // The mirror: the lower part of the square upside down, fading from
    // opaque at its top to nothing at its bottom.
    const int mirrorRows = std::max(1, int(std::ceil(face.height() * kMirrorShare)));
    QImage mirror = face.copy(0, face.height() - mirrorRows, face.width(), mirrorRows)
                        .mirrored(false, true)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    mirror.setDevicePixelRatio(1);
    {
        QPainter q(&mirror);
        QLinearGradient fade(0, 0, 0, mirrorRows);
        fade.setColorAt(0, theme::colors::black);
        fade.setColorAt(1, theme::colors::clear);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.fillRect(QRectF(0, 0, face.width(), mirrorRows), fade);
    }
    mirror.setDevicePixelRatio(ratio);
    picture.face = std::move(face);
    picture.mirror = std::move(mirror);
}

void CoverPictures::keepOnly(const QList<int>& keys)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (keys.contains(it.key()))
            ++it;
        else
            it = entries_.erase(it);
    }
}

const ImageSlot* CoverPictures::slotOf(int key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.cend() ? nullptr : &(*it)->slot;
}

}  // namespace coverflow
