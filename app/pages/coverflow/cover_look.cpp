/*
 * Works out where covers stand from plain numbers, without touching widgets. CoverLook::at turns a
 * fractional offset into unsigned distances and a side sign; the other methods put the sign back
 * and project with the stage metrics, so a look belongs with the metrics it was made from.
 */
#include "pages/coverflow/cover_look.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pages/coverflow/theme_coverflow_tokens.h"

namespace coverflow {

namespace {

constexpr double kTurn = 75;

}  // namespace

CoverLook CoverLook::at(double offset, const StageMetrics& m)
{
    namespace look = theme::coverflow;
    CoverLook c;
    c.offset = offset;
    const double e = std::abs(offset);
    c.distance = e;
    // Strictly less: at position 2.5 covers 2 and 3 are both 0.5 away and neither is the front.
    c.front = e < 0.5;
    // Turn, depth and the first push are complete at one cover's distance. At offset 1.5 the angle
    // is 75 and x is sideOffset + 0.5 * sideStep.
    const double f = std::min(e, 1.0);
    c.side = offset >= 0 ? 1 : -1;
    c.x = m.sideOffset * f + (e > 1 ? (e - 1) * m.sideStep : 0);
    c.z = m.sideDepth * f;
    c.angle = kTurn * f;
    const double shade = std::min(look::shadePerCover * e, look::shadeMost);
    // A barely visible shade becomes exactly 0, so tests for shade > 0 skip it.
    c.shade = shade > 0.005 ? shade : 0;
    c.mirror = std::max(look::mirrorFront - look::mirrorPerCover * e, look::mirrorLeast);
    return c;
}

bool CoverLook::outside(const StageMetrics& m, double stageWidth) const
{
    const double h = m.side / 2;
    const double theta = angle * std::numbers::pi / 180;
    // Projects the inner edge without the side's sign, since both sides are symmetrical.
    return (x - h * std::cos(theta)) * m.distance / (h * std::sin(theta) + z + m.distance) > stageWidth / 2;
}

QTransform CoverLook::transform(const StageMetrics& m, double stageWidth) const
{
    const double theta = angle * std::numbers::pi / 180;
    const double d = m.side;
    // A point (x, y) from the cover's centre turns about the vertical axis,
    // moves out by (side x, 0, z) and is seen from the distance: it lands at
    // ((x cos + side x) / w, y / w) with w = 1 + (z - side x sin) / distance.
    const QTransform perspective(std::cos(theta), 0, -side * std::sin(theta) / m.distance, 0, 1, 0, side * x, 0,
                                 1 + z / m.distance);
    return QTransform::fromTranslate(-d / 2, -d / 2) * perspective *
           QTransform::fromTranslate(stageWidth / 2, m.lift + d / 2);
}

double CoverLook::w(double columnX, const StageMetrics& m) const
{
    const double u = columnX - m.side / 2;
    return 1 + (z - side * u * std::sin(angle * std::numbers::pi / 180)) / m.distance;
}

double CoverLook::bandX(double columnX, const StageMetrics& m, double stageWidth) const
{
    const double u = columnX - m.side / 2;
    return stageWidth / 2 + (u * std::cos(angle * std::numbers::pi / 180) + side * x) / w(columnX, m);
}

QList<int> coversToBuild(double position, int count, double stageWidth, const StageMetrics& m)
{
    QList<int> indexes;
    if (count <= 0 || m.dragUnit <= 0) return indexes;
    // Two spare covers per side: width 1000 and dragUnit 200 give 5, so position 3.4 spans 0 to 9,
    // if there are that many.
    const int half = int(std::ceil(stageWidth / 2 / m.dragUnit)) + 2;
    const int first = std::max(int(std::floor(position)) - half, 0);
    const int last = std::min(count - 1, int(std::ceil(position)) + half);
    for (int i = first; i <= last; ++i) indexes << i;
    std::stable_sort(indexes.begin(), indexes.end(),
                     [position](int a, int b) { return std::abs(a - position) > std::abs(b - position); });
    return indexes;
}

int decodeWidth(double size, double pixelRatio)
{
    const double ratio = pixelRatio > 0 ? pixelRatio : 2.0;
    // Rounds up: 300 px at ratio 2 needs 600, which gives 640.
    const int width = 128 * int(std::ceil(ratio * size / 128));
    return std::clamp(width, 128, 4096);
}

}  // namespace coverflow
