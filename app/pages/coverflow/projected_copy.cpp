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

// Four pixels of `a` moved towards those of `b` by the shares in `t` (0..256,
// 16 bits per channel, each pixel's share in its four channels), as lerpPixel
// does each.
inline __m128i lerpPairs(__m128i a, __m128i b, __m128i tLo, __m128i tHi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const auto mix = [&](__m128i x, __m128i y, __m128i t) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(full, t)), _mm_mullo_epi16(y, t)), 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), tLo);
    const __m128i hi = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), tHi);
    return _mm_packus_epi16(lo, hi);
}

// The same with one share for all four.
inline __m128i lerpPairs(__m128i a, __m128i b, __m128i t) { return lerpPairs(a, b, t, t); }

// The four texels of a source line read between columns x0 and x1 by the
// shares tx.
inline __m128i lerpFour(const quint32* line, const int* x0, const int* x1, const quint32* tx)
{
    const __m128i a = _mm_setr_epi32(int(line[x0[0]]), int(line[x0[1]]), int(line[x0[2]]), int(line[x0[3]]));
    const __m128i b = _mm_setr_epi32(int(line[x1[0]]), int(line[x1[1]]), int(line[x1[2]]), int(line[x1[3]]));
    const auto share = [](quint32 t0, quint32 t1) {
        return _mm_setr_epi16(short(t0), short(t0), short(t0), short(t0), short(t1), short(t1), short(t1), short(t1));
    };
    return lerpPairs(a, b, share(tx[0], tx[1]), share(tx[2], tx[3]));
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
            int c = firstColumn;
            if (ty == 0) {
#if defined(__SSE2__)
                for (; c + 3 <= lastColumn; c += 4)
                    layFour<Dimmed, Faded, Covers>(out + c, lerpFour(l0, x0 + c, x1 + c, tx + c), s);
#endif
                for (; c <= lastColumn; ++c)
                    layPixel<Dimmed, Faded, Covers>(out[c], lerpPixel(l0[x0[c]], l0[x1[c]], tx[c]), s);
            } else {
                const quint32* l1 = s.bits + std::min(y0 + 1, sh - 1) * s.stride;
#if defined(__SSE2__)
                const __m128i below = _mm_set1_epi16(short(ty));
                for (; c + 3 <= lastColumn; c += 4)
                    layFour<Dimmed, Faded, Covers>(
                        out + c,
                        lerpPairs(lerpFour(l0, x0 + c, x1 + c, tx + c), lerpFour(l1, x0 + c, x1 + c, tx + c), below),
                        s);
#endif
                for (; c <= lastColumn; ++c)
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
// row reads again. Read between texels (or without SSE2).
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

// Source rows a column walk asks for ahead of the row it reads.
constexpr int kColumnReadAhead = 8;

// Columns drawn between two calls of a long copy's pause: a few tenths of a
// millisecond of work for a cover's square.
constexpr int kColumnsPerPiece = 32;

// Columns read their own source rows between texels, column by column: each
// target column reads down two neighbouring source columns, which the next
// target columns mostly read again. For a whole picture this keeps the
// source's lines in the cache, where reading row by row crosses a new source
// line at almost every px.
template <bool Dimmed, bool Faded, bool Covers>
void copyProjectedColumns(const ProjectedRows& s, const std::vector<ProjectedCopy::Column>& columns, int top,
                          int bottom, int fromColumn, int toColumn)
{
    const int sh = s.sourceHeight;
    const qint64 maxRow = qint64(sh - 1) << 16;
    quint32* const origin = s.origin + s.area.left();
    const int width = toColumn < 0 ? s.area.width() : std::min(s.area.width(), toColumn + 1);
    for (int c = std::max(0, fromColumn); c < width; ++c) {
        const ProjectedCopy::Column& col = columns[size_t(c)];
        const int from = std::max(top, col.first);
        const int to = std::min(bottom, col.last);
        quint32* out = origin + from * s.targetStride + c;
        for (int y = from; y <= to; ++y, out += s.targetStride) {
            const qint64 at = std::clamp(col.row + col.step * y, qint64(0), maxRow);
            // Down a column each source line lies about a page from the last,
            // where the processor stops fetching ahead on its own.
            const qint64 ahead = std::clamp(at + col.step * kColumnReadAhead, qint64(0), maxRow);
            __builtin_prefetch(s.bits + int(ahead >> 16) * s.stride + col.x0);
            const int y0 = int(at >> 16);
            const int y1 = std::min(y0 + 1, sh - 1);
            const quint32 ty = quint32((at >> 8) & 0xff);
            const quint32* l0 = s.bits + y0 * s.stride;
            const quint32* l1 = s.bits + y1 * s.stride;
            const quint32 px =
                lerpPixel(lerpPixel(l0[col.x0], l0[col.x1], col.tx), lerpPixel(l1[col.x0], l1[col.x1], col.tx), ty);
            layPixel<Dimmed, Faded, Covers>(*out, px, s);
        }
    }
}

#if defined(__SSE2__)
// The target rows from `from` to `to` whose source row needs no clamping in
// a column: 0 <= row + step * y <= maxRow.
inline void unclampedRows(const ProjectedCopy::Column& col, qint64 maxRow, int& from, int& to)
{
    if (col.step == 0) {
        if (col.row < 0 || col.row > maxRow) to = from - 1;
        return;
    }
    // floor and ceil of n / d for d > 0.
    const auto floorDiv = [](qint64 n, qint64 d) { return n >= 0 ? n / d : -((-n + d - 1) / d); };
    const auto ceilDiv = [](qint64 n, qint64 d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); };
    qint64 lo = 0;
    qint64 hi = 0;
    if (col.step > 0) {
        lo = ceilDiv(-col.row, col.step);
        hi = floorDiv(maxRow - col.row, col.step);
    } else {
        lo = ceilDiv(col.row - maxRow, -col.step);
        hi = floorDiv(col.row, -col.step);
    }
    from = int(std::max<qint64>(from, lo));
    to = int(std::min<qint64>(to, hi));
}

// Read from the nearest texel, four columns at a time: each group of four
// walks down the rows of the strip with its source rows held, the target
// rows (and the few source rows under them) staying in the cache from one
// group to the next. Rows where not all four are drawn, or whose source row
// is found only by clamping, go pixel by pixel.
template <bool Dimmed, bool Faded, bool Covers>
void copyProjectedGroups(const ProjectedRows& s, const std::vector<ProjectedCopy::Column>& columns, int top, int bottom)
{
    const qint64 maxRow = qint64(s.sourceHeight - 1) << 16;
    const int width = s.area.width();
    const ProjectedCopy::Column* cols = columns.data();
    quint32* const origin = s.origin + s.area.left();
    const qsizetype stride = s.stride;
    const qsizetype targetStride = s.targetStride;
    const auto layColumn = [&](int c, int from, int to) {
        const ProjectedCopy::Column& col = cols[c];
        from = std::max(from, col.first);
        to = std::min(to, col.last);
        for (int y = from; y <= to; ++y) {
            const qint64 at = std::clamp(col.row + col.step * y, qint64(0), maxRow);
            layPixel<Dimmed, Faded, Covers>(origin[y * targetStride + c], s.bits[int(at >> 16) * stride + col.x0], s);
        }
    };
    int c = 0;
    for (; c + 3 < width; c += 4) {
        const ProjectedCopy::Column* g = cols + c;
        int from = std::max({top, g[0].first, g[1].first, g[2].first, g[3].first});
        int to = std::min({bottom, g[0].last, g[1].last, g[2].last, g[3].last});
        for (int i = 0; i < 4 && from <= to; ++i) unclampedRows(g[i], maxRow, from, to);
        if (from > to) {
            for (int i = 0; i < 4; ++i) layColumn(c + i, top, bottom);
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            layColumn(c + i, top, from - 1);
            layColumn(c + i, to + 1, bottom);
        }
        // Inside these rows every source row lies in 0 .. maxRow: 32 bits hold it.
        const quint32* const s0 = s.bits + g[0].x0;
        const quint32* const s1 = s.bits + g[1].x0;
        const quint32* const s2 = s.bits + g[2].x0;
        const quint32* const s3 = s.bits + g[3].x0;
        quint32 at0 = quint32(g[0].row + g[0].step * from);
        quint32 at1 = quint32(g[1].row + g[1].step * from);
        quint32 at2 = quint32(g[2].row + g[2].step * from);
        quint32 at3 = quint32(g[3].row + g[3].step * from);
        const quint32 step0 = quint32(g[0].step);
        const quint32 step1 = quint32(g[1].step);
        const quint32 step2 = quint32(g[2].step);
        const quint32 step3 = quint32(g[3].step);
        quint32* out = origin + from * targetStride + c;
        for (int y = from; y <= to; ++y) {
            layFour<Dimmed, Faded, Covers>(out,
                                           _mm_setr_epi32(int(s0[(at0 >> 16) * stride]), int(s1[(at1 >> 16) * stride]),
                                                          int(s2[(at2 >> 16) * stride]), int(s3[(at3 >> 16) * stride])),
                                           s);
            at0 += step0;
            at1 += step1;
            at2 += step2;
            at3 += step3;
            out += targetStride;
        }
    }
    for (; c < width; ++c) layColumn(c, top, bottom);
}
#endif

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
    // A perspective read between texels goes column by column (only when
    // no other thread draws into the target's rows meanwhile), those from
    // the first to the last (-1: to the end).
    bool byColumns = false;
    int fromColumn = 0;
    int toColumn = -1;
};

template <bool Smooth, bool Dimmed, bool Faded, bool Covers>
void copyRows(const ProjectedRows& s, const ProjectedCopyPlan& plan, int top, int bottom)
{
    if (plan.uniform)
        copyUniformRows<Smooth, Dimmed, Faded, Covers>(s, *plan.rows, plan.firstColumn, plan.lastColumn, plan.x0,
                                                       plan.x1, plan.tx, top, bottom);
    else if constexpr (Smooth) {
        if (plan.byColumns)
            copyProjectedColumns<Dimmed, Faded, Covers>(s, *plan.columns, top, bottom, plan.fromColumn, plan.toColumn);
        else
            copyProjectedRows<Smooth, Dimmed, Faded, Covers>(s, *plan.columns, top, bottom);
    }
#if defined(__SSE2__)
    else
        copyProjectedGroups<Dimmed, Faded, Covers>(s, *plan.columns, top, bottom);
#else
    else
        copyProjectedRows<Smooth, Dimmed, Faded, Covers>(s, *plan.columns, top, bottom);
#endif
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

    // The rows a target column reads, as a linear function of the target
    // row, giving the rows whose centre lands inside; false if none does.
    const auto readRows = [&](Column& col, const QPointF& a, const QPointF& b) {
        const double step = b.y() - a.y();
        if (step == 0) return false;
        // Rows y (centre y + 0.5) with 0 <= a.y + step * y < sh.
        double lo = -a.y() / step;
        double hi = (sh - a.y()) / step;
        if (lo > hi) std::swap(lo, hi);
        col.first = std::max(area.top(), int(std::ceil(lo)));
        col.last = std::min(area.bottom(), int(std::ceil(hi)) - 1);
        // Guard the ends against rounding.
        while (col.first <= col.last && !(a.y() + step * col.first >= 0 && a.y() + step * col.first < sh)) ++col.first;
        while (col.last >= col.first && !(a.y() + step * col.last >= 0 && a.y() + step * col.last < sh)) --col.last;
        if (col.first > col.last) return false;
        col.row = qint64(std::llround((smooth ? a.y() - 0.5 : a.y()) * 65536));
        col.step = qint64(std::llround(step * 65536));
        return true;
    };
    // The source column (and, read between texels, the share of the next).
    const auto readTexels = [&](Column& col, double sx) {
        if (smooth) {
            const double fx = std::max(0.0, sx - 0.5);
            col.x0 = std::min(int(fx), sw - 1);
            col.x1 = std::min(col.x0 + 1, sw - 1);
            col.tx = quint32((fx - col.x0) * 256);
        } else {
            col.x0 = int(sx);
        }
    };
    const auto inside = [sw](double sx) { return sx >= 0 && sx < sw; };
    const auto centreOf = [&area](int c) { return area.left() + c + 0.5; };

    if (back.isAffine() && back.m12() == 0) {
        // Without a perspective or a turn every column reads the same rows,
        // found once: only the texels differ from column to column.
        const int width = area.width();
        x0_.assign(size_t(width), 0);
        x1_.assign(size_t(width), 0);
        tx_.assign(size_t(width), 0);
        firstColumn_ = width;
        lastColumn_ = -1;
        for (int c = 0; c < width; ++c) {
            const double sx = back.map(QPointF(centreOf(c), 0.5)).x();
            if (!inside(sx)) continue;
            Column col;
            readTexels(col, sx);
            x0_[size_t(c)] = col.x0;
            x1_[size_t(c)] = col.x1;
            tx_[size_t(c)] = col.tx;
            firstColumn_ = std::min(firstColumn_, c);
            lastColumn_ = c;
        }
        if (lastColumn_ < 0 || !readRows(rows_, back.map(QPointF(centreOf(firstColumn_), 0.5)),
                                         back.map(QPointF(centreOf(firstColumn_), 1.5))))
            return;
        uniform_ = true;
        area_ = area;
        readExactTexelsNearest();
        return;
    }

    columns_.resize(static_cast<size_t>(area.width()));
    for (int c = 0; c < area.width(); ++c) {
        Column& col = columns_[size_t(c)];
        const QPointF a = back.map(QPointF(centreOf(c), 0.5));
        if (!inside(a.x()) || !readRows(col, a, back.map(QPointF(centreOf(c), 1.5)))) {
            col = Column();
            continue;
        }
        readTexels(col, a.x());
    }
    const auto drawnColumn = [](const Column& col) { return col.first <= col.last; };
    const auto first = std::find_if(columns_.cbegin(), columns_.cend(), drawnColumn);
    if (first == columns_.cend()) return;
    area_ = area;
    // A map that only looks projective may still read the same rows in every
    // column: then the faster way serves.
    const auto last = std::find_if(columns_.crbegin(), columns_.crend(), drawnColumn);
    uniform_ = std::all_of(first, last.base(), [&](const Column& col) {
        return col.first == first->first && col.last == first->last && col.row == first->row && col.step == first->step;
    });
    if (!uniform_) return;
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
    readExactTexelsNearest();
}

void ProjectedCopy::readExactTexelsNearest()
{
    // A picture laid on whole px (a cover at rest) reads its texels exactly:
    // read between them it would mix each with none of its neighbour, which
    // the nearest texel gives alike at a fraction of the cost.
    if (!smooth_ || !uniform_ || (rows_.row & 0xffff) != 0 || (rows_.step & 0xffff) != 0) return;
    for (int c = firstColumn_; c <= lastColumn_; ++c)
        if (tx_[size_t(c)] != 0) return;
    smooth_ = false;
    // The nearest texel is found from the px's centre, half a texel on.
    rows_.row += 0x8000;
}

bool ProjectedCopy::coversColumns(int top, int bottom, int& left, int& right) const
{
    if (area_.isEmpty() || !opaqueBits_ || fade_ < 256 || top > bottom) return false;
    if (uniform_) {
        if (rows_.first > top || rows_.last < bottom || firstColumn_ > lastColumn_) return false;
        left = area_.left() + firstColumn_;
        right = area_.left() + lastColumn_;
        return true;
    }
    // The outline is convex: the columns there on all those rows lie side by side.
    const auto covers = [&](const Column& col) { return col.first <= top && col.last >= bottom; };
    const auto first = std::find_if(columns_.cbegin(), columns_.cend(), covers);
    if (first == columns_.cend()) return false;
    const auto last = std::find_if(columns_.crbegin(), columns_.crend(), covers);
    left = area_.left() + int(first - columns_.cbegin());
    right = area_.left() + int(last.base() - columns_.cbegin()) - 1;
    return true;
}

void ProjectedCopy::drawRows(const PixelsToDraw& target, int top, int bottom) const
{
    draw(target, top, bottom, false);
}

void ProjectedCopy::drawAll(const PixelsToDraw& target, const std::function<void()>& between) const
{
    // Only a perspective read between texels, column by column, is long
    // enough to be cut in pieces.
    if (!between || uniform_ || !smooth_) {
        draw(target, area_.top(), area_.bottom(), true);
        return;
    }
    for (int from = 0; from < area_.width(); from += kColumnsPerPiece) {
        between();
        draw(target, area_.top(), area_.bottom(), true, from, from + kColumnsPerPiece - 1);
    }
}

void ProjectedCopy::draw(const PixelsToDraw& target, int top, int bottom, bool byColumns, int fromColumn,
                         int toColumn) const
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
    const ProjectedCopyPlan plan{uniform_,   &rows_,    firstColumn_, lastColumn_, x0_.data(), x1_.data(),
                                 tx_.data(), &columns_, byColumns,    fromColumn,  toColumn};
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
                   bool smooth, double shade, const std::function<void()>& between)
{
    if (target.isNull()) return;
    const PixelsToDraw pixels{reinterpret_cast<quint32*>(target.bits()), target.bytesPerLine() / 4, target.size()};
    const ProjectedCopy copy(pixels.size, clip, source, map, opacity, smooth, shade);
    copy.drawAll(pixels, between);
}

}  // namespace coverflow
