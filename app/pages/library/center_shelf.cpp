#include "pages/library/center_shelf.h"

#include <algorithm>
#include <cmath>

namespace library {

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

double shelfFocus(int i, double value) { return std::clamp(1 - std::abs(i - value), 0.0, 1.0); }

}  // namespace library
