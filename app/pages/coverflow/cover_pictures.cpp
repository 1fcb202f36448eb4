#include "pages/coverflow/cover_pictures.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/strip_workers.h"
#include "pages/coverflow/theme_coverflow_tokens.h"
#include "platform/thread_priority.h"
#include "ui/icons.h"

namespace coverflow {

namespace {

// The alpha bits of a 32-bit pixel.
constexpr quint32 kOpaque = 255u << 24;

// The glyph of the placeholder at a side of 487.2 px.
constexpr double kGlyphShare = 96 / 487.2;

// An album's image (its middle square) at the square's device px, on black
// where it lets light through: a square is opaque, so copying it needs no
// blending and a cover at rest is copied pixel for pixel.
QImage albumFace(const QImage& decoded, QSize pixels)
{
    const int side = std::min(decoded.width(), decoded.height());
    QImage image = decoded.width() == decoded.height()
                       ? decoded
                       : decoded.copy((decoded.width() - side) / 2, (decoded.height() - side) / 2, side, side);
    if (image.size() != pixels) image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

// An artist's image scaled to cover the circle, centred.
QImage artistFace(const QImage& decoded, QSize pixels, double size, double ratio)
{
    QImage face(pixels, QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(theme::colors::clear);
    QPainter q(&face);
    q.setRenderHint(QPainter::Antialiasing);
    q.setRenderHint(QPainter::SmoothPixmapTransform);
    q.setPen(Qt::NoPen);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    const double s = std::max(size / decoded.width(), size / decoded.height());
    QTransform place;
    place.translate((size - decoded.width() * s) / 2, (size - decoded.height() * s) / 2);
    place.scale(s, s);
    QBrush brush(decoded);
    brush.setTransform(place);
    q.fillPath(circle, brush);
    return face;
}

// The lower part of the square upside down, fading from opaque at its top
// to nothing at its bottom.
QImage mirrorOf(const QImage& face, double ratio)
{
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
    return mirror;
}

// The mirror and the turned copies of a finished face; `between` is called
// between the pieces of the work.
void finish(CoverPicture& picture, double ratio, const StageMetrics& stage, const std::function<void()>& between = {})
{
    picture.mirror = mirrorOf(picture.face, ratio);
    if (stage.side <= 0) return;
    picture.turned[0] = makeTurned(picture.face, picture.mirror, -1, stage, ratio, true, between);
    picture.turned[1] = makeTurned(picture.face, picture.mirror, 1, stage, ratio, true, between);
}

}  // namespace

CoverPicture makeCoverPicture(const QImage& image, bool artist, QSize pixels, double size, double ratio,
                              const StageMetrics& stage)
{
    CoverPicture picture;
    if (pixels.isEmpty() || image.isNull() || image.width() < 1 || image.height() < 1) return picture;
    // Made beside the frames: each piece waits while a frame is laid.
    waitWhileStripsRun();
    picture.face = artist ? artistFace(image, pixels, size, ratio) : albumFace(image, pixels);
    picture.loaded = true;
    waitWhileStripsRun();
    finish(picture, ratio, stage, waitWhileStripsRun);
    return picture;
}

bool CoverPictures::Source::operator==(const Source& o) const
{
    // The address is not compared: a cover whose address changed shows the
    // image it has until the new one comes.
    return artist == o.artist && image == o.image && pixels == o.pixels && ratio == o.ratio &&
           stage.side == o.stage.side && stage.distance == o.stage.distance && stage.sideOffset == o.stage.sideOffset &&
           stage.sideDepth == o.stage.sideDepth && stage.lift == o.stage.lift;
}

void CoverPictures::setStage(const StageMetrics& metrics)
{
    if (metrics == stage_) return;
    stage_ = metrics;
    placeholders_.clear();
}

CoverPictures::Source CoverPictures::sourceOf(const Entry& e, QSize pixels, double ratio) const
{
    Source s;
    s.url = e.url;
    s.artist = e.artist;
    s.pixels = pixels;
    s.ratio = ratio;
    s.stage = stage_;
    // While a new image loads the slot still holds the previous one.
    const QPixmap& pixmap = e.slot.pixmap();
    if (!e.url.isEmpty() && e.slot.state() != ImageSlot::State::failed && !pixmap.isNull() && pixmap.width() > 0 &&
        pixmap.height() > 0)
        s.image = pixmap.cacheKey();
    return s;
}

const CoverPicture& CoverPictures::_art(int key, const QString& url, bool isArtist, double size, double pixelRatio)
{
    const double ratio = pixelRatio > 0 ? pixelRatio : 2.0;
    std::shared_ptr<Entry>& entry = entries_[key];
    if (!entry) entry = std::make_shared<Entry>(owner_);
    Entry& e = *entry;
    e.url = url;
    e.artist = isArtist;
    e.size = size;
    e.pixels = QSize(int(std::lround(size * ratio)), int(std::lround(size * ratio)));
    e.ratio = ratio;
    if (!url.isEmpty()) {
        const int width = decodeWidth(size, ratio);
        if (e.slot.url() != url || e.slot.width() != width) {
            e.wantedUrl = url;
            e.wantedWidth = width;
            ask(key, entry);
        }
    }
    const Source want = sourceOf(e, e.pixels, ratio);
    if (e.shown && *e.shown == want) return e.picture;
    if (want.image == 0 || e.pixels.isEmpty()) {
        e.picture = placeholder(isArtist, e.pixels, size, ratio);
        e.shown = want;
        e.making.reset();
        return e.picture;
    }
    if (!e.making || !(*e.making == want)) make(entry, want);
    // The picture shown before stays until the new one is ready.
    if (e.shown && !e.picture.face.isNull()) return e.picture;
    return placeholder(isArtist, e.pixels, size, ratio);
}

void CoverPictures::ask(int key, const std::shared_ptr<Entry>& entry)
{
    if (entry->asking || !owner_) return;
    entry->asking = true;
    // Asked after the frame: a load that answers at once does its work
    // outside the painting.
    QTimer::singleShot(0, owner_, [this, key, weak = std::weak_ptr<Entry>(entry)] {
        const std::shared_ptr<Entry> e = weak.lock();
        // A cover let go meanwhile is not asked for.
        if (!e || entries_.value(key) != e) return;
        e->asking = false;
        if (e->wantedUrl.isEmpty() || e->wantedUrl != e->url) return;
        e->slot.request(e->wantedUrl, e->wantedWidth);
        const Source want = sourceOf(*e, e->pixels, e->ratio);
        if (want.image != 0 && !(e->shown && *e->shown == want) && !(e->making && *e->making == want)) make(e, want);
    });
}

void CoverPictures::make(const std::shared_ptr<Entry>& entry, const Source& source)
{
    entry->making = source;
    const QImage image = entry->slot.pixmap().toImage();
    const double size = entry->size;
    QThreadPool::globalInstance()->start([weak = std::weak_ptr<Entry>(entry), source, image, size] {
        platform::keepThreadInBackground();
        // A cover that flew past while the job waited for a thread has been
        // let go: nobody would see its picture.
        if (weak.expired()) return;
        CoverPicture made = makeCoverPicture(image, source.artist, source.pixels, size, source.ratio, source.stage);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, source, made] {
                const std::shared_ptr<Entry> e = weak.lock();
                if (!e || !e->making || !(*e->making == source)) return;
                e->making.reset();
                e->picture = made;
                e->shown = source;
                if (e->owner) e->owner->update();
            },
            Qt::QueuedConnection);
    });
}

const CoverPicture& CoverPictures::placeholder(bool artist, QSize pixels, double size, double ratio)
{
    namespace look = theme::coverflow;
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(artist ? 1 : 0).arg(pixels.width()).arg(pixels.height()).arg(ratio);
    if (const auto it = placeholders_.constFind(key); it != placeholders_.cend()) return *it;
    CoverPicture picture;
    if (!pixels.isEmpty()) {
        const QRectF box(0, 0, size, size);
        QPainterPath shape;
        if (artist)
            shape.addEllipse(box);
        else
            shape.addRect(box);
        QImage face(pixels, artist ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        face.setDevicePixelRatio(ratio);
        face.fill(theme::colors::clear);
        {
            QPainter q(&face);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.fillPath(shape, look::placeholder);
            Ico(artist ? QStringLiteral("user") : QStringLiteral("music"), size * kGlyphShare,
                theme::wa(look::placeholderGlyphAlpha))
                .paintCentered(q, box);
        }
        picture.face = std::move(face);
        finish(picture, ratio, stage_);
    }
    return *placeholders_.insert(key, std::move(picture));
}

bool CoverPictures::keepOnly(const QList<int>& keys)
{
    bool any = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        retired_.push_back(std::move(it.value()));
        it = entries_.erase(it);
        any = true;
    }
    return any;
}

const ImageSlot* CoverPictures::slotOf(int key) const
{
    const auto it = entries_.constFind(key);
    return it == entries_.cend() ? nullptr : &(*it)->slot;
}

bool CoverPictures::showsImage(int key) const
{
    const auto it = entries_.constFind(key);
    if (it == entries_.cend()) return false;
    const Entry& e = **it;
    return e.shown && e.shown->image != 0 && e.shown->image == e.slot.pixmap().cacheKey();
}

}  // namespace coverflow
