#include "pages/coverflow/projected_copy.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What the copy of the rows reads and writes.
struct ProjectedRows {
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

// Lays one source pixel on the target: shaded, faded, and over what is there
// unless it covers it.
template <bool Dimmed, bool Faded, bool Covers>
inline void layPixel(quint32& out, quint32 px, const ProjectedRows& s)
{
    px |= s.opaqueBits;
    if constexpr (Dimmed) px = (scalePixel(px, s.dim) & ~kAlpha) | (px & kAlpha);
    if constexpr (Faded) px = scalePixel(px, s.fade);
    if constexpr (Covers) {
        out = px;
    } else {
        // Without a branch: the alphas of a fading mirror change along a row.
        const quint32 alpha = px >> 24;
        out = px + scalePixel(out, 256 - alpha - (alpha >> 7));
    }
}

#if defined(__SSE2__)
// Four pixels at once, as layPixel lays one: each channel widened to 16 bits.
template <bool Dimmed, bool Faded, bool Covers>
inline void layFour(quint32* out, __m128i px, const ProjectedRows& s)
{
    const __m128i zero = _mm_setzero_si128();
    px = _mm_or_si128(px, _mm_set1_epi32(int(s.opaqueBits)));
    if constexpr (!Covers) {
        // The clear corners of a turned picture (and the clear end of a
        // mirror) leave what is under them, its opaque middle covers it:
        // neither needs what is under it read.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(px, zero)) == 0xffff) return;
        if constexpr (!Faded) {
            const __m128i alpha = _mm_srli_epi32(px, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xffff)
                return layFour<Dimmed, false, true>(out, px, s);
        }
    }
    __m128i lo = _mm_unpacklo_epi8(px, zero);
    __m128i hi = _mm_unpackhi_epi8(px, zero);
    const auto scale = [](__m128i channels, __m128i by) { return _mm_srli_epi16(_mm_mullo_epi16(channels, by), 8); };
    if constexpr (Dimmed) {
        // The colour channels, not the alpha (the highest of each pixel's four).
        const short d = short(s.dim);
        const __m128i by = _mm_set_epi16(256, d, d, d, 256, d, d, d);
        lo = scale(lo, by);
        hi = scale(hi, by);
    }
    if constexpr (Faded) {
        const __m128i by = _mm_set1_epi16(short(s.fade));
        lo = scale(lo, by);
        hi = scale(hi, by);
    }
    if constexpr (!Covers) {
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        const auto behind = [&](__m128i src, __m128i dst) {
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
            const __m128i left = _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 7)));
            return _mm_add_epi16(src, scale(dst, left));
        };
        lo = behind(lo, _mm_unpacklo_epi8(under, zero));
        hi = behind(hi, _mm_unpackhi_epi8(under, zero));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
}
#endif

// Every column reads the same source rows: row by row, the target along its
// lines and the source along one or two of its own.
template <bool Smooth, bool Dimmed, bool Faded, bool Covers>
void copyUniformRows(const ProjectedRows& s, const ProjectedCopy::Column& rows, int firstColumn, int lastColumn,
                     const int* x0, const int* x1, const quint32* tx, int top, int bottom)
{
    const int sh = s.sourceHeight;
    const qint64 maxRow = qint64(sh - 1) << 16;
    top = std::max(top, rows.first);
    bottom = std::min(bottom, rows.last);
    for (int y = top; y <= bottom; ++y) {
        quint32* out = s.origin + y * s.targetStride + s.area.left();
        const qint64 at = std::clamp(rows.row + rows.step * y, qint64(0), maxRow);
        const int y0 = int(at >> 16);
        const quint32* l0 = s.bits + y0 * s.stride;
        if constexpr (Smooth) {
            const quint32 ty = quint32((at >> 8) & 0xff);
            if (ty == 0) {
                for (int c = firstColumn; c <= lastColumn; ++c)
                    layPixel<Dimmed, Faded, Covers>(out[c], lerpPixel(l0[x0[c]], l0[x1[c]], tx[c]), s);
            } else {
                const quint32* l1 = s.bits + std::min(y0 + 1, sh - 1) * s.stride;
                for (int c = firstColumn; c <= lastColumn; ++c)
                    layPixel<Dimmed, Faded, Covers>(
                        out[c],
                        lerpPixel(lerpPixel(l0[x0[c]], l0[x1[c]], tx[c]), lerpPixel(l1[x0[c]], l1[x1[c]], tx[c]), ty),
                        s);
            }
        } else {
            int c = firstColumn;
#if defined(__SSE2__)
            for (; c + 3 <= lastColumn; c += 4)
                layFour<Dimmed, Faded, Covers>(
                    out + c, _mm_setr_epi32(int(l0[x0[c]]), int(l0[x0[c + 1]]), int(l0[x0[c + 2]]), int(l0[x0[c + 3]])),
                    s);
#endif
            for (; c <= lastColumn; ++c) layPixel<Dimmed, Faded, Covers>(out[c], l0[x0[c]], s);
        }
    }
}

// Columns read their own source rows (a perspective): row by row, the target
// along its lines, the source along a few neighbouring lines that the next
// row reads again.
template <bool Smooth, bool Dimmed, bool Faded, bool Covers>
void copyProjectedRows(const ProjectedRows& s, const std::vector<ProjectedCopy::Column>& columns, int top, int bottom)
{
    const int sh = s.sourceHeight;
    const qint64 maxRow = qint64(sh - 1) << 16;
    const int width = s.area.width();
    const ProjectedCopy::Column* cols = columns.data();
    const auto drawn = [](const ProjectedCopy::Column& col, int y) { return y >= col.first && y <= col.last; };
    for (int y = top; y <= bottom; ++y) {
        quint32* out = s.origin + y * s.targetStride + s.area.left();
        // The columns drawn on a row lie side by side (the outline is convex).
        int left = 0;
        while (left < width && !drawn(cols[left], y)) ++left;
        int right = width - 1;
        while (right >= left && !drawn(cols[right], y)) --right;
        int c = left;
#if defined(__SSE2__)
        if constexpr (!Smooth) {
            const auto texel = [&](const ProjectedCopy::Column& col) {
                return int(
                    s.bits[int(std::clamp(col.row + col.step * y, qint64(0), maxRow) >> 16) * s.stride + col.x0]);
            };
            for (; c + 3 <= right; c += 4)
                layFour<Dimmed, Faded, Covers>(
                    out + c, _mm_setr_epi32(texel(cols[c]), texel(cols[c + 1]), texel(cols[c + 2]), texel(cols[c + 3])),
                    s);
        }
#endif
        for (; c <= right; ++c) {
            const ProjectedCopy::Column& col = cols[c];
            const qint64 at = std::clamp(col.row + col.step * y, qint64(0), maxRow);
            quint32 px;
            if constexpr (Smooth) {
                const int y0 = int(at >> 16);
                const int y1 = std::min(y0 + 1, sh - 1);
                const quint32 ty = quint32((at >> 8) & 0xff);
                const quint32* l0 = s.bits + y0 * s.stride;
                const quint32* l1 = s.bits + y1 * s.stride;
                px =
                    lerpPixel(lerpPixel(l0[col.x0], l0[col.x1], col.tx), lerpPixel(l1[col.x0], l1[col.x1], col.tx), ty);
            } else {
                px = s.bits[int(at >> 16) * s.stride + col.x0];
            }
            layPixel<Dimmed, Faded, Covers>(out[c], px, s);
        }
    }
}

// How a copy's rows are read: as `rows` by the columns between the first and
// last with their texels, or by each column as it reads.
struct ProjectedCopyPlan {
    bool uniform = false;
    const ProjectedCopy::Column* rows = nullptr;
    int firstColumn = 0;
    int lastColumn = -1;
    const int* x0 = nullptr;
    const int* x1 = nullptr;
    const quint32* tx = nullptr;
    const std::vector<ProjectedCopy::Column>* columns = nullptr;
};

template <bool Smooth, bool Dimmed, bool Faded, bool Covers>
void copyRows(const ProjectedRows& s, const ProjectedCopyPlan& plan, int top, int bottom)
{
    if (plan.uniform)
        copyUniformRows<Smooth, Dimmed, Faded, Covers>(s, *plan.rows, plan.firstColumn, plan.lastColumn, plan.x0,
                                                       plan.x1, plan.tx, top, bottom);
    else
        copyProjectedRows<Smooth, Dimmed, Faded, Covers>(s, *plan.columns, top, bottom);
}

template <bool Smooth, bool Dimmed>
void copyRowsFaded(const ProjectedRows& s, const ProjectedCopyPlan& plan, int top, int bottom)
{
    // An opaque source laid at full opacity covers what is under it.
    if (s.fade < 256)
        copyRows<Smooth, Dimmed, true, false>(s, plan, top, bottom);
    else if (s.opaqueBits)
        copyRows<Smooth, Dimmed, false, true>(s, plan, top, bottom);
    else
        copyRows<Smooth, Dimmed, false, false>(s, plan, top, bottom);
}

}  // namespace

PixelsToDraw PixelsToDraw::of(QImage& image)
{
    // Not bits(): that would copy an image shared with the painter drawing
    // into it, and count a detach from every thread that draws.
    return {reinterpret_cast<quint32*>(const_cast<uchar*>(image.constBits())), image.bytesPerLine() / 4, image.size()};
}

ProjectedCopy::ProjectedCopy(QSize targetSize, const QRect& clip, const QImage& source, const QTransform& map,
                             double opacity, bool smooth, double shade)
    : smooth_(smooth)
{
    if (source.isNull() || opacity <= 0) return;
    source_ = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32_Premultiplied
                  ? source
                  : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source_.width();
    const int sh = source_.height();
    bool invertible = false;
    const QTransform back = map.inverted(&invertible);
    if (!invertible || sw < 1 || sh < 1) return;
    const QRect area = map.mapRect(QRectF(0, 0, sw, sh)).toAlignedRect() & clip & QRect(QPoint(), targetSize);
    if (area.isEmpty()) return;
    opaqueBits_ = source_.format() == QImage::Format_RGB32 ? kAlpha : 0;
    fade_ = quint32(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    // Black of alpha a over a premultiplied pixel scales its colour by 1 - a
    // and leaves its alpha.
    dim_ = quint32(std::lround((1 - std::clamp(shade, 0.0, 1.0)) * 256));

    // Per target column: the source column, and the source row as a linear
    // function of the target row, giving the rows whose centre lands inside.
    columns_.resize(static_cast<size_t>(area.width()));
    for (int c = 0; c < area.width(); ++c) {
        Column& col = columns_[size_t(c)];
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
    area_ = area;

    // Without a perspective every drawn column reads the same rows: then only
    // the texels differ from column to column.
    const auto drawnColumn = [](const Column& col) { return col.first <= col.last; };
    const auto first = std::find_if(columns_.cbegin(), columns_.cend(), drawnColumn);
    if (first == columns_.cend()) {
        area_ = QRect();
        return;
    }
    const auto last = std::find_if(columns_.crbegin(), columns_.crend(), drawnColumn);
    uniform_ = std::all_of(first, last.base(), [&](const Column& col) {
        return col.first == first->first && col.last == first->last && col.row == first->row && col.step == first->step;
    });
    if (uniform_) {
        rows_ = *first;
        firstColumn_ = int(first - columns_.cbegin());
        lastColumn_ = int(last.base() - columns_.cbegin()) - 1;
        x0_.resize(columns_.size());
        x1_.resize(columns_.size());
        tx_.resize(columns_.size());
        for (size_t c = 0; c < columns_.size(); ++c) {
            x0_[c] = columns_[c].x0;
            x1_[c] = columns_[c].x1;
            tx_[c] = columns_[c].tx;
        }
    }
}

void ProjectedCopy::drawRows(const PixelsToDraw& target, int top, int bottom) const
{
    if (area_.isEmpty() || !target.bits || QRect(QPoint(), target.size) != (QRect(QPoint(), target.size) | area_))
        return;
    top = std::max(top, area_.top());
    bottom = std::min(bottom, area_.bottom());
    if (top > bottom) return;
    const ProjectedRows rows{reinterpret_cast<const quint32*>(source_.constBits()),
                             source_.bytesPerLine() / 4,
                             target.bits,
                             target.stride,
                             area_,
                             source_.height(),
                             opaqueBits_,
                             dim_,
                             fade_};
    const ProjectedCopyPlan plan{uniform_,   &rows_,     firstColumn_, lastColumn_,
                                 x0_.data(), x1_.data(), tx_.data(),   &columns_};
    // The per-pixel choices are made once here, not per pixel.
    const bool dimmed = dim_ < 256;
    if (smooth_)
        dimmed ? copyRowsFaded<true, true>(rows, plan, top, bottom)
               : copyRowsFaded<true, false>(rows, plan, top, bottom);
    else
        dimmed ? copyRowsFaded<false, true>(rows, plan, top, bottom)
               : copyRowsFaded<false, false>(rows, plan, top, bottom);
}

void drawProjected(QImage& target, const QRect& clip, const QImage& source, const QTransform& map, double opacity,
                   bool smooth, double shade)
{
    if (target.isNull()) return;
    const PixelsToDraw pixels{reinterpret_cast<quint32*>(target.bits()), target.bytesPerLine() / 4, target.size()};
    const ProjectedCopy copy(pixels.size, clip, source, map, opacity, smooth, shade);
    copy.drawRows(pixels, copy.area().top(), copy.area().bottom());
}

}  // namespace coverflow
