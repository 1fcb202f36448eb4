#include "pages/coverflow/floor_rows.h"

#include <algorithm>

#include "pages/coverflow/projected_copy.h"
#include "pages/coverflow/strip_workers.h"

namespace coverflow {

namespace {

// Two channels of a 32-bit px each held in 16 bits: blue and red (or, moved
// down a byte, green and alpha), and half of 256 in each of them.
constexpr quint32 kPairs = (255u << 16) | 255u;
constexpr quint32 kHalves = (128u << 16) | 128u;

// x * a / 255 on each channel, rounded the way the painter rounds it.
inline quint32 scaledBy255(quint32 x, quint32 a)
{
    quint32 rb = (x & kPairs) * a;
    rb = ((rb + ((rb >> 8) & kPairs) + kHalves) >> 8) & kPairs;
    quint32 ag = ((x >> 8) & kPairs) * a;
    ag = (ag + ((ag >> 8) & kPairs) + kHalves) & ~kPairs;
    return ag | rb;
}

// A premultiplied px laid over each px of a row.
void layOver(quint32* row, int count, quint32 over)
{
    const quint32 alpha = over >> 24;
    if (alpha == 0) return;
    if (alpha == 255) {
        std::fill_n(row, count, over);
        return;
    }
    const quint32 left = 255 - alpha;
    for (int x = 0; x < count; ++x) row[x] = over + scaledBy255(row[x], left);
}

}  // namespace

void layFloorRows(QImage& target, const QRect& area, const QImage& fadeColumn, int fadeTop, int blackTop, quint32 black,
                  StripWorkers& workers)
{
    const int fadeRows = fadeColumn.isNull() ? 0 : fadeColumn.height();
    const QRect floor = area & target.rect() &
                        QRect(target.rect().left(), fadeTop, target.width(), target.rect().bottom() - fadeTop + 1);
    if (floor.isEmpty()) return;
    const PixelsToDraw pixels = PixelsToDraw::of(target);
    workers.runRows(floor.top(), floor.bottom(), [&](int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            quint32* row = pixels.bits + y * pixels.stride + floor.left();
            if (y >= blackTop) {
                std::fill_n(row, floor.width(), black);
                continue;
            }
            const int fadeRow = y - fadeTop;
            if (fadeRow < fadeRows)
                layOver(row, floor.width(), reinterpret_cast<const quint32*>(fadeColumn.constScanLine(fadeRow))[0]);
        }
    });
}

}  // namespace coverflow
