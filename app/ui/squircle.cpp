#include "ui/squircle.h"

#include <mutex>

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/shadow_painter.h"

namespace theme {

namespace {

// A circle's corner at 45° lies 1 - 1/√2 of its radius from the box corner.
constexpr double kCircleInset = 1.0 - 0.70710678118654752;
// How far the corner curve reaches along the edges, in radii.
constexpr double kReach = 1.42;

QPainterPath buildPath(double w, double h, double radius)
{
    QPainterPath path;
    const double half = std::min(w, h) / 2;
    const double r = std::clamp(radius, 0.0, half);
    if (r <= 0.01) {
        path.addRect(0, 0, w, h);
        return path;
    }
    const double e = std::min(r * kReach, half);
    // The exponent that puts the corner's middle where a circle of radius r
    // has it: 3 for a free corner, 2 (a circle) once the ends are round.
    const double n = std::max(2.0, -1.0 / std::log2(1.0 - kCircleInset * r / e));
    const int segments = e > 24 ? 24 : 14;
    // Corner curves as points (x(t), y(t)) with t from the horizontal edge to
    // the vertical one: at theta=0 the point sits on the horizontal edge at
    // distance e from the corner, at theta=pi/2 on the vertical edge.
    const auto point = [&](int i, double cx, double cy, double dx, double dy) {
        const double theta = std::numbers::pi / 2 * i / segments;
        const double along = e * (1 - std::pow(std::sin(theta), 2.0 / n));  // from corner along x
        const double down = e * (1 - std::pow(std::cos(theta), 2.0 / n));   // from corner along y
        return QPointF(cx + dx * along, cy + dy * down);
    };
    // Top-right: from the top edge (theta 0: along = e, down = 0) to the right edge.
    path.moveTo(e, 0);
    for (int i = 0; i <= segments; ++i) path.lineTo(point(i, w, 0, -1, 1));
    for (int i = segments; i >= 0; --i) path.lineTo(point(i, w, h, -1, -1));
    for (int i = 0; i <= segments; ++i) path.lineTo(point(i, 0, h, 1, -1));
    for (int i = segments; i >= 0; --i) path.lineTo(point(i, 0, 0, 1, 1));
    path.closeSubpath();
    return path;
}

}  // namespace

QPainterPath squirclePath(const QRectF& rect, double radius)
{
    if (rect.width() <= 0 || rect.height() <= 0) return {};
    struct Key {
        int w, h, r;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return qHashMulti(0, k.w, k.h, k.r); }
    };
    static std::unordered_map<Key, QPainterPath, KeyHash> cache;
    // Pictures made on pool threads ask for paths too.
    static std::mutex guard;
    const std::lock_guard<std::mutex> held(guard);
    // Quarter pixels are as fine as anything shows.
    const Key key{int(std::lround(rect.width() * 4)), int(std::lround(rect.height() * 4)),
                  int(std::lround(radius * 4))};
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 2048) cache.clear();
        it = cache.emplace(key, buildPath(key.w / 4.0, key.h / 4.0, key.r / 4.0)).first;
    }
    return it->second.translated(rect.topLeft());
}

void Squircle::paint(QPainter& painter, const QRectF& rect) const
{
    if (rect.width() <= 0 || rect.height() <= 0) return;
    for (const BoxShadow& shadow : shadows) drawShadow(painter, rect, radius, shadow);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (color && color->alpha() > 0) painter.fillPath(squirclePath(rect, radius), *color);
    if (side && side->width > 0) {
        const double inset = side->width / 2;
        QPen pen(side->color, side->width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(squirclePath(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)));
    }
    painter.restore();
}

}  // namespace theme
