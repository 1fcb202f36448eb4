#include "pages/library/spine_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pages/library/pixel_pool.h"
#include "ui/theme_tokens.h"

namespace library {

QSize spinePixels(double spine, double height, double scale, double ratio)
{
    return QSize(int(std::ceil(spine * scale * ratio)), int(std::ceil(height * scale * ratio)));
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
    const QString title = titleMetrics.elidedText(look.title, Qt::ElideRight, length);
    const double titleWidth = titleMetrics.horizontalAdvance(title);
    const double artistsRoom = length - titleWidth - SpineText::kTextGap;
    const QString artists =
        artistsRoom > 0 ? artistsMetrics.elidedText(look.artists, Qt::ElideRight, artistsRoom) : QString();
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
    if (pixels.isEmpty() || look.scale <= 0 || look.bare.size() != pixels) return out;
    writeSpineText(look, out);
    // Plain copies onto whole device pixels: nothing here is scaled or
    // filled along a path.
    const QImage bare = look.bare.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage picture = pooledPicture(pixels);
    if (picture.isNull()) return out;
    const qsizetype row = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) std::memcpy(picture.scanLine(y), bare.constScanLine(y), size_t(row));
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
