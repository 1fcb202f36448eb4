#include "pages/library/spine_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pages/library/pixel_pool.h"
#include "ui/squircle.h"
#include "ui/text_fit.h"
#include "ui/theme_tokens.h"

namespace library {

QSize spinePixels(double spine, double height, double scale, double ratio)
{
    return QSize(int(std::ceil(spine * scale * ratio)), int(std::ceil(height * scale * ratio)));
}

namespace {

// Rows in the band of a bare spine's straight part.
constexpr int kBareBandRows = 64;
// Spine pictures take their buffers for widths rounded up to this many
// device px, so that spines of all usual widths at one scale reuse each
// other's buffers: at their exact widths the pool, which serves a request
// only from a buffer a little larger, often had none for the widest, and
// the frame making it faulted in fresh pages.
constexpr int kSpineWidthStep = 64;

// A picture of the size on a pooled buffer of the rounded-up width.
QImage spineBuffer(QSize pixels)
{
    const int width = (pixels.width() + kSpineWidthStep - 1) / kSpineWidthStep * kSpineWidthStep;
    QImage whole = pooledPicture(QSize(width, pixels.height()));
    if (whole.isNull() || width == pixels.width()) return whole;
    const uchar* bits = whole.constBits();
    const qsizetype line = whole.bytesPerLine();
    // The whole picture is held (never written through, so never copied)
    // until the narrower one is gone, and then gives its buffer back.
    auto* held = new QImage(std::move(whole));
    return QImage(
        const_cast<uchar*>(bits), pixels.width(), pixels.height(), line, QImage::Format_ARGB32_Premultiplied,
        [](void* info) { delete static_cast<QImage*>(info); }, held);
}

}  // namespace

const uchar* BareSpine::row(int y) const
{
    if (y < top.height()) return top.constScanLine(y);
    const int bottomFrom = pixels.height() - bottom.height();
    if (y >= bottomFrom) return bottom.constScanLine(y - bottomFrom);
    return band.constScanLine(0);
}

void BareSpine::paint(QPainter& p, QPointF origin) const
{
    if (isNull()) return;
    const double ratio = top.devicePixelRatio();
    p.drawImage(origin, top);
    if (bottom.isNull()) return;
    const int bottomFrom = pixels.height() - bottom.height();
    for (int y = top.height(); y < bottomFrom; y += band.height()) {
        const QRectF rows(0, 0, band.width(), std::min(band.height(), bottomFrom - y));
        p.drawImage(origin + QPointF(0, y / ratio), band, rows);
    }
    p.drawImage(origin + QPointF(0, bottomFrom / ratio), bottom);
}

BareSpine makeBareSpine(double spine, double height, double radius, double scale, double ratio, const QColor& tone)
{
    BareSpine bare;
    bare.pixels = spinePixels(spine, height, scale, ratio);
    if (bare.pixels.isEmpty()) return bare;
    const double unit = scale * ratio;
    // Rows `from` on of the squircle filled in a picture of the whole spine.
    const auto rows = [&](int from, int count) {
        QImage part(bare.pixels.width(), count, QImage::Format_ARGB32_Premultiplied);
        part.fill(theme::colors::clear);
        QPainter q(&part);
        q.setTransform(QTransform(unit, 0, 0, unit, 0, -from));
        theme::squircle(radius).fill(tone).paint(q, QRectF(0, 0, spine, height));
        return part;
    };
    const int total = bare.pixels.height();
    const int end = std::min(int(std::ceil(2 * radius * unit)) + 2, total / 2);
    const qsizetype line = qsizetype(bare.pixels.width()) * 4;
    QImage top = rows(0, end + 1);
    QImage bottom = rows(total - end, end);
    // Past the rounded ends every row is alike; were a corner to reach
    // further, the whole spine is made.
    const bool straight = total - 2 * end > 0 &&
                          std::memcmp(top.constScanLine(end - 1), top.constScanLine(end), line) == 0 &&
                          std::memcmp(bottom.constScanLine(0), top.constScanLine(end), line) == 0;
    if (!straight) {
        bare.top = rows(0, total);
        bare.top.setDevicePixelRatio(ratio);
        return bare;
    }
    bare.band =
        QImage(bare.pixels.width(), std::min(kBareBandRows, total - 2 * end), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bare.band.height(); ++y)
        std::memcpy(bare.band.scanLine(y), top.constScanLine(end), size_t(line));
    bare.top = top.copy(0, 0, bare.pixels.width(), end);
    bare.bottom = std::move(bottom);
    for (QImage* part : {&bare.top, &bare.band, &bare.bottom}) part->setDevicePixelRatio(ratio);
    return bare;
}

namespace {

// The image turned a quarter turn clockwise, into a picture from the pool.
QImage turnedClockwise(const QImage& level)
{
    const int w = level.width();
    const int h = level.height();
    QImage turned = pooledPicture(QSize(h, w));
    if (turned.isNull()) return {};
    // Row y of the level image becomes column h - 1 - y, read top to bottom.
    uchar* bits = turned.bits();
    const qsizetype line = turned.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(level.constScanLine(y));
        const int column = h - 1 - y;
        for (int x = 0; x < w; ++x) reinterpret_cast<QRgb*>(bits + x * line)[column] = from[x];
    }
    return turned;
}

// The title and artists on one baseline, level, at `pxPerUnit` device px per
// virtual px, then turned: turning a picture by a right angle is a copy,
// turned text would be drawn glyph outline by glyph outline.
void writeSpineText(const SpineLook& look, SpinePicture& out)
{
    const double length = look.height - look.spine - SpineText::kTextFoot;
    if (length <= 0) return;
    const QFontMetricsF titleMetrics(look.titleFont);
    const QFontMetricsF artistsMetrics(look.artistsFont);
    const QString title = theme::shownLine(look.title, look.titleFont, length);
    const double titleWidth = titleMetrics.horizontalAdvance(title);
    const double artistsRoom = length - titleWidth - SpineText::kTextGap;
    const QString artists = artistsRoom > 0 ? theme::shownLine(look.artists, look.artistsFont, artistsRoom) : QString();
    const double ascent = std::max(titleMetrics.ascent(), artistsMetrics.ascent());
    const double descent = std::max(titleMetrics.descent(), artistsMetrics.descent());
    const double lineHeight = ascent + descent;
    const double pxPerUnit = look.ratio * look.scale;
    const QSize pixels(int(std::ceil(length * pxPerUnit)), int(std::ceil(lineHeight * pxPerUnit)));
    if (pixels.isEmpty()) return;
    QImage level = pooledPicture(pixels);
    if (level.isNull()) return;
    level.fill(theme::colors::clear);
    {
        QPainter q(&level);
        q.setRenderHint(QPainter::TextAntialiasing);
        q.scale(pxPerUnit, pxPerUnit);
        q.setPen(look.ink);
        q.setFont(look.titleFont);
        q.drawText(QPointF(0, ascent), title);
        if (!artists.isEmpty()) {
            q.setPen(look.artistsInk);
            q.setFont(look.artistsFont);
            q.drawText(QPointF(titleWidth + SpineText::kTextGap, ascent), artists);
        }
    }
    out.text = turnedClockwise(level);
    out.textBox = QSizeF(lineHeight, length);
}

}  // namespace

SpinePicture makeSpinePicture(const SpineLook& look)
{
    SpinePicture out;
    const QSize pixels = spinePixels(look.spine, look.height, look.scale, look.ratio);
    if (pixels.isEmpty() || look.scale <= 0 || look.bare.pixels != pixels) return out;
    writeSpineText(look, out);
    // Plain copies onto whole device pixels: nothing here is scaled or
    // filled along a path.
    QImage picture = spineBuffer(pixels);
    if (picture.isNull()) return out;
    const qsizetype row = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) std::memcpy(picture.scanLine(y), look.bare.row(y), size_t(row));
    if (!out.text.isNull()) {
        const double pxPerUnit = look.ratio * look.scale;
        const QPoint at(int(std::lround((look.spine / 2 - out.textBox.width() / 2) * pxPerUnit)),
                        int(std::lround(SpineText::kTextTop * pxPerUnit)));
        QPainter q(&picture);
        q.drawImage(at, out.text);
    }
    picture.setDevicePixelRatio(look.ratio);
    out.picture = std::move(picture);
    return out;
}

PictureBudget::PictureBudget(QObject* context, std::function<void()> again)
    : context_(context), again_(std::move(again))
{}

bool PictureBudget::take()
{
    if (left_ > 0) {
        --left_;
        return true;
    }
    if (!asked_) {
        asked_ = true;
        QTimer::singleShot(0, context_, [this] {
            asked_ = false;
            if (again_) again_();
        });
    }
    return false;
}

}  // namespace library
