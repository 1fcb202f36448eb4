#include "pages/coverflow/projected_copy.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace coverflow {

namespace {

// Masks of a 32-bit pixel's channels: blue and red, alpha and green (each
// pair worked on at once), and alpha alone.
constexpr quint32 kEven = (255u << 16) | 255u;
constexpr quint32 kOdd = kEven << 8;
constexpr quint32 kAlpha = 255u << 24;

inline quint32 lerpPixel(quint32 a, quint32 b, quint32 t)
{
    // t in 0..256 across both pairs of channels at once.
    const quint32 rb = ((a & kEven) * (256 - t) + (b & kEven) * t) >> 8;
    const quint32 ag = (((a >> 8) & kEven) * (256 - t) + ((b >> 8) & kEven) * t) >> 8;
    return (rb & kEven) | ((ag & kEven) << 8);
}

inline quint32 scalePixel(quint32 p, quint32 a)
{
    // a in 0..256.
    const quint32 rb = ((p & kEven) * a) >> 8;
    const quint32 ag = ((p >> 8) & kEven) * a;
    return (rb & kEven) | (ag & kOdd);
}

inline quint32 over(quint32 src, quint32 dst)
{
    const quint32 alpha = src >> 24;
    if (alpha == 255) return src;
    if (src == 0) return dst;
    return src + scalePixel(dst, 256 - alpha - (alpha >> 7));
}

// One target column: the source column (texel and share of the next one)
// and the rows drawn, with the source row in 16.16 fixed point.
struct Column {
    int x0 = 0;
    int x1 = 0;
    quint32 tx = 0;
    int first = 0;
    int last = -1;
    qint64 row = 0;
    qint64 step = 0;
};

// What the copy of the columns reads and writes.
struct ProjectedStrips {
    const quint32* bits = nullptr;
    qsizetype stride = 0;
    quint32* origin = nullptr;
    qsizetype targetStride = 0;
    QRect area;
    int sourceHeight = 0;
    quint32 opaqueBits = 0;
    quint32 dim = 256;
    quint32 fade = 256;
};

template <bool Smooth, bool Dimmed, bool Faded>
void copyProjectedStrips(const ProjectedStrips& s, const std::vector<Column>& columns)
{
    const QRect& area = s.area;
    const int sh = s.sourceHeight;
    const qint64 maxRow = qint64(sh - 1) << 16;
    // In strips of a few columns, each strip row by row: the strip's source
    // pixels of one row lie on one or two source lines, and the next row's
    // next to them, so neither image is read across more memory pages than
    // the cache can map (a whole row, or a whole column, at a time would be).
    constexpr int kStrip = 16;
    for (int c0 = 0; c0 < area.width(); c0 += kStrip) {
        const int c1 = std::min(area.width(), c0 + kStrip);
        int top = area.bottom() + 1;
        int bottom = area.top() - 1;
        for (int c = c0; c < c1; ++c) {
            const Column& col = columns[size_t(c)];
            if (col.first > col.last) continue;
            top = std::min(top, col.first);
            bottom = std::max(bottom, col.last);
        }
        for (int y = top; y <= bottom; ++y) {
            quint32* out = s.origin + y * s.targetStride + area.left();
            for (int c = c0; c < c1; ++c) {
                const Column& col = columns[size_t(c)];
                if (y < col.first || y > col.last) continue;
                const qint64 at = std::clamp(col.row + col.step * y, qint64(0), maxRow);
                quint32 px;
                if constexpr (Smooth) {
                    const int y0 = int(at >> 16);
                    const int y1 = std::min(y0 + 1, sh - 1);
                    const quint32 ty = quint32((at >> 8) & 0xff);
                    const quint32* l0 = s.bits + y0 * s.stride;
                    const quint32* l1 = s.bits + y1 * s.stride;
                    px = lerpPixel(lerpPixel(l0[col.x0], l0[col.x1], col.tx), lerpPixel(l1[col.x0], l1[col.x1], col.tx),
                                   ty);
                } else {
                    px = s.bits[int(at >> 16) * s.stride + col.x0];
                }
                px |= s.opaqueBits;
                if constexpr (Dimmed) px = (scalePixel(px, s.dim) & ~kAlpha) | (px & kAlpha);
                if constexpr (Faded) px = scalePixel(px, s.fade);
                out[c] = over(px, out[c]);
            }
        }
    }
}

}  // namespace

void drawProjected(QImage& target, const QRect& clip, const QImage& source, const QTransform& map, double opacity,
                   bool smooth, double shade)
{
    if (source.isNull() || target.isNull() || opacity <= 0) return;
    const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width();
    const int sh = src.height();
    bool invertible = false;
    const QTransform back = map.inverted(&invertible);
    if (!invertible || sw < 1 || sh < 1) return;
    const QRect area = map.mapRect(QRectF(0, 0, sw, sh)).toAlignedRect() & clip & target.rect();
    if (area.isEmpty()) return;
    const quint32 opaqueBits = src.format() == QImage::Format_RGB32 ? kAlpha : 0;
    const quint32 fade = quint32(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    // Black of alpha a over a premultiplied pixel scales its colour by 1 - a
    // and leaves its alpha.
    const quint32 dim = quint32(std::lround((1 - std::clamp(shade, 0.0, 1.0)) * 256));

    // Per target column: the source column, and the source row as a linear
    // function of the target row, giving the rows whose centre lands inside.
    std::vector<Column> columns(static_cast<size_t>(area.width()));
    for (int c = 0; c < area.width(); ++c) {
        Column& col = columns[size_t(c)];
        const double x = area.left() + c + 0.5;
        const QPointF a = back.map(QPointF(x, 0.5));
        const QPointF b = back.map(QPointF(x, 1.5));
        const double sx = a.x();
        if (!(sx >= 0 && sx < sw)) continue;
        const double step = b.y() - a.y();
        if (step == 0) continue;
        // Rows y (centre y + 0.5) with 0 <= a.y + step * y < sh.
        double lo = -a.y() / step;
        double hi = (sh - a.y()) / step;
        if (lo > hi) std::swap(lo, hi);
        col.first = std::max(area.top(), int(std::ceil(lo)));
        col.last = std::min(area.bottom(), int(std::ceil(hi)) - 1);
        // Guard the ends against rounding.
        while (col.first <= col.last && !(a.y() + step * col.first >= 0 && a.y() + step * col.first < sh)) ++col.first;
        while (col.last >= col.first && !(a.y() + step * col.last >= 0 && a.y() + step * col.last < sh)) --col.last;
        if (col.first > col.last) continue;
        if (smooth) {
            const double fx = std::max(0.0, sx - 0.5);
            col.x0 = std::min(int(fx), sw - 1);
            col.x1 = std::min(col.x0 + 1, sw - 1);
            col.tx = quint32((fx - col.x0) * 256);
            col.row = qint64(std::llround((a.y() - 0.5) * 65536));
        } else {
            col.x0 = int(sx);
            col.row = qint64(std::llround(a.y() * 65536));
        }
        col.step = qint64(std::llround(step * 65536));
    }
    const ProjectedStrips strips{reinterpret_cast<const quint32*>(src.constBits()),
                                 src.bytesPerLine() / 4,
                                 reinterpret_cast<quint32*>(target.bits()),
                                 target.bytesPerLine() / 4,
                                 area,
                                 sh,
                                 opaqueBits,
                                 dim,
                                 fade};
    // The per-pixel choices are made once here, not per pixel.
    const bool dimmed = dim < 256;
    const bool faded = fade < 256;
    if (smooth) {
        if (dimmed)
            faded ? copyProjectedStrips<true, true, true>(strips, columns)
                  : copyProjectedStrips<true, true, false>(strips, columns);
        else
            faded ? copyProjectedStrips<true, false, true>(strips, columns)
                  : copyProjectedStrips<true, false, false>(strips, columns);
    } else {
        if (dimmed)
            faded ? copyProjectedStrips<false, true, true>(strips, columns)
                  : copyProjectedStrips<false, true, false>(strips, columns);
        else
            faded ? copyProjectedStrips<false, false, true>(strips, columns)
                  : copyProjectedStrips<false, false, false>(strips, columns);
    }
}

void shadeCopy(QImage& target, const QImage& source, double shade, double opacity)
{
    if (source.isNull()) {
        target = QImage();
        return;
    }
    if (target.size() != source.size() || target.format() != source.format() || !target.isDetached())
        target = QImage(source.size(), source.format());
    const quint32 dim = quint32(std::lround((1 - std::clamp(shade, 0.0, 1.0)) * 256));
    const quint32 fade = quint32(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const quint32 px = (scalePixel(in[x], dim) & ~kAlpha) | (in[x] & kAlpha);
            out[x] = fade < 256 ? scalePixel(px, fade) : px;
        }
    }
}

}  // namespace coverflow
