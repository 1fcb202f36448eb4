/*
 * Places a row of bottom-aligned items so that a fractional position p sits at the middle of a
 * box. CenterShelf does it for any list of sizes by walking the row; ShelfRow does it for albums
 * that widen near p, using resting starts summed once, so that only the albums in view need
 * rectangles.
 */
#include "pages/library/center_shelf.h"

#include <algorithm>
#include <cmath>

namespace library {

// Blends the centres of items b and b + 1. With widths 100 and 200 and p = 0.5, the centres are 50
// and 200 + kGap, giving 125 + kGap / 2. As b is clamped but p is not, a p past either end runs on
// at the end pair's slope.
double CenterShelf::centreOf(const QList<QSizeF>& sizes, double p)
{
    if (sizes.isEmpty()) return 0;
    const double c0 = sizes[0].width() / 2;
    if (sizes.size() == 1) return c0 + p * kSingleStep;
    const int b = std::clamp(int(std::floor(p)), 0, int(sizes.size()) - 2);
    double cb = c0;
    for (int i = 0; i < b; ++i) cb += sizes[i].width() / 2 + kGap + sizes[i + 1].width() / 2;
    const double next = cb + sizes[b].width() / 2 + kGap + sizes[b + 1].width() / 2;
    return cb + (next - cb) * (p - b);
}

QList<QRectF> CenterShelf::place(const QList<QSizeF>& sizes, double p, QSizeF box)
{
    QList<QRectF> out;
    out.reserve(sizes.size());
    double x = box.width() / 2 - centreOf(sizes, p);
    for (const auto& s : sizes) {
        out.append(QRectF(QPointF(x, box.height() - s.height()), s));
        x += s.width() + kGap;
    }
    return out;
}

double ShelfItemSize::width(double f, double spine) { return std::max((420 - spine) * f + spine, 1.0); }

QSizeF ShelfItemSize::outer(double f, double spine) { return QSizeF(width(f, spine) + 16 * f, height(f)); }

// Falls linearly to 0 one place away: album 3 at value 2.75 gets 0.75, album 2 gets 0.25.
double shelfFocus(int i, double value) { return std::clamp(1 - std::abs(i - value), 0.0, 1.0); }

ShelfRow::ShelfRow(QList<double> spines) : spines_(std::move(spines))
{
    restStarts_.reserve(spines_.size() + 1);
    double x = 0;
    for (const double spine : std::as_const(spines_)) {
        restStarts_.append(x);
        x += ShelfItemSize::outer(0, spine).width() + CenterShelf::kGap;
    }
    restStarts_.append(x);
}

QSizeF ShelfRow::sizeAt(int i, double p) const { return ShelfItemSize::outer(shelfFocus(i, p), spines_[i]); }

double ShelfRow::startAt(int i, double p) const
{
    // Only the albums within one of p face out at all: the others keep their
    // resting width.
    double start = restStarts_[i];
    // For p = 2.25 this covers albums 1 to 3, of which only those before i push its start.
    const int from = int(std::floor(p)) - 1;
    for (int j = std::max(from, 0); j < std::min(from + 3, i); ++j)
        start += sizeAt(j, p).width() - ShelfItemSize::outer(0, spines_[j]).width();
    return start;
}

ShelfRow::InView ShelfRow::inView(double p, QSizeF box) const
{
    InView view;
    const int n = int(spines_.size());
    if (n == 0) return view;
    double centre = 0;
    if (n == 1) {
        centre = sizeAt(0, p).width() / 2 + p * CenterShelf::kSingleStep;
    } else {
        // Needs two albums at least, hence the branch for one.
        const int b = std::clamp(int(std::floor(p)), 0, n - 2);
        const double wb = sizeAt(b, p).width();
        const double cb = startAt(b, p) + wb / 2;
        const double next = cb + wb / 2 + CenterShelf::kGap + sizeAt(b + 1, p).width() / 2;
        centre = cb + (next - cb) * (p - b);
    }
    const double x0 = box.width() / 2 - centre;
    // The first album whose right edge reaches into the box: the right edges
    // grow along the row.
    int low = 0;
    int high = n;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        // Each probe costs a constant few steps, as startAt corrects at most three albums.
        if (x0 + startAt(mid, p) + sizeAt(mid, p).width() < 0)
            low = mid + 1;
        else
            high = mid;
    }
    // rects[k] belongs to album first + k.
    view.first = low;
    for (int i = low; i < n; ++i) {
        const double x = x0 + startAt(i, p);
        if (x > box.width()) break;
        const QSizeF size = sizeAt(i, p);
        view.rects.append(QRectF(QPointF(x, box.height() - size.height()), size));
    }
    return view;
}

}  // namespace library
