#include "pages/library/cloud.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pages/library/bubble_names.h"

namespace library {

namespace cloud {

int diameterOf(qint64 count, qint64 most)
{
    const double share = double(std::max<qint64>(count, 0)) / double(std::max<qint64>(most, 1));
    const double d = std::clamp(std::sqrt(share) * 88 + kMinDiameter, double(kMinDiameter), double(kMaxDiameter));
    return int(std::round(d));
}

namespace {

// Whether a circle keeps the clearance from a name's box.
inline bool clearOfName(double x, double y, double r, double cx, double cy, double half, const NameSpace& name)
{
    if (name.width <= 0) return true;
    const double top = cy + half + kNameGap;
    const double nx = std::clamp(x, cx - name.width / 2, cx + name.width / 2);
    const double ny = std::clamp(y, top, top + name.height);
    const double reach = r + kNameClearance;
    return (x - nx) * (x - nx) + (y - ny) * (y - ny) >= reach * reach;
}

// The test of clears() on a placed circle's centre, half its diameter and
// its name, for the layout's inner loop.
inline bool clearsCircle(double x, double y, double r, const NameSpace& name, double cx, double cy, double half,
                         const NameSpace& placedName)
{
    const double m = r + half + kSideGap;
    const double dx = x - cx;
    const double between = y < cy ? name.room : placedName.room;
    const double dy = std::abs(y - cy) * m / (m + between);
    if (dx * dx + dy * dy < m * m) return false;
    return clearOfName(x, y, r, cx, cy, half, placedName) && clearOfName(cx, cy, half, x, y, r, name);
}

}  // namespace

NameSpace nameSpaceOf(const QString& name, int diameter)
{
    const BubbleNameExtent extent = bubbleNameExtent(name, diameter);
    return {kNameRoom + std::max(0, extent.lines - 1) * extent.lineHeight, extent.width,
            extent.lines * extent.lineHeight, extent.shown};
}

bool clears(double x, double y, double r, const Placement& placed, const NameSpace& name)
{
    return clearsCircle(x, y, r, name, placed.centre.x(), placed.centre.y(), placed.diameter / 2.0, placed.name);
}

}  // namespace cloud

namespace {

using namespace cloud;

// Below this width the narrowest window of the spiral would be empty; a cloud
// that narrow is laid out as if it had this width.
constexpr double kLeastWidth = 2.0 * kMaxDiameter;
// From this radius on, the walk leaps over the stretches outside the window.
constexpr double kLeapFrom = 4000;

// The points of the spiral that fall inside the widest window any circle of
// the list may use, in the order the walk meets them. Every walk starts from
// the centre, so the points are made once per layout. Between two passes
// through the window the walk leaps ahead: past the centre each step grows
// theta squared by 4 + 4 / theta squared, so the step count to just before the
// next window is known without taking the steps.
class Spiral {
public:
    Spiral(double width, double smallestRadius)
        : half_(width / 2), low_(smallestRadius), high_(width - smallestRadius), reach_(width / 2 - smallestRadius)
    {}

    // The next point inside the window.
    QPointF next()
    {
        for (;;) {
            const double rho = kRadiusPerRadian * theta_;
            if (rho < kLeapFrom) {
                const double x = half_ + rho * std::cos(theta_);
                if (x >= low_ && x <= high_) {
                    const QPointF point(x, kFlatten * rho * std::sin(theta_));
                    theta_ += kStep / std::max(rho, kStep);
                    return point;
                }
                theta_ += kStep / std::max(rho, kStep);
                continue;
            }
            // Far out the steps are tiny angles: the sine and cosine follow
            // by rotation from the last exact pair (taken at every leap).
            if (!turning_) {
                cos_ = std::cos(theta_);
                sin_ = std::sin(theta_);
                turning_ = true;
            }
            const double x = half_ + rho * cos_;
            const double delta = kStep / rho;
            if (x >= low_ && x <= high_) {
                const QPointF point(x, kFlatten * rho * sin_);
                turn(delta);
                return point;
            }
            if (leap(rho))
                turning_ = false;
            else
                turn(delta);
        }
    }

private:
    // Moves theta to a few steps before the next window; false when that is
    // not worth it: near the centre, where windows come often, the walk
    // takes every step.
    bool leap(double rho)
    {
        if (rho < kLeapFrom || rho <= reach_) return false;
        const double a = std::asin(std::min(1.0, reach_ / rho));
        const double start = std::numbers::pi / 2 - a;
        const double passed = std::floor((theta_ - start) / std::numbers::pi);
        // Right at the start of a window the walk steps in.
        if (theta_ - (start + passed * std::numbers::pi) < 1e-6) return false;
        const double entry = start + (passed + 1) * std::numbers::pi;
        const double t2 = theta_ * theta_;
        const double steps = std::floor((entry * entry - t2) / (4 + 4 / t2)) - 2;
        if (steps < 2) return false;
        // theta squared after the steps: 4 a step plus the sum of 4 / theta
        // squared over them, which the integral gives with its end terms.
        const double u = t2 + 4 * steps;
        const double growth = std::log(u / t2);
        const double sum = growth + 2 / t2 - 2 / u - (1 / t2 - (growth + 1) / u);
        theta_ = std::sqrt(u + sum);
        return true;
    }

    // theta grows by delta; the sine and cosine turn with it.
    void turn(double delta)
    {
        const double d2 = delta * delta;
        const double c = 1 - d2 / 2 + d2 * d2 / 24;
        const double s = delta * (1 - d2 / 6 + d2 * d2 / 120);
        const double cos = cos_ * c - sin_ * s;
        sin_ = sin_ * c + cos_ * s;
        cos_ = cos;
        theta_ += delta;
    }

    double half_;
    double low_;
    double high_;
    double reach_;
    double theta_ = 0;
    bool turning_ = false;
    double cos_ = 1;
    double sin_ = 0;
};

// The walk of every circle over the shared spiral points. For each point it
// keeps the largest diameter that could still be accepted there (an upper
// bound: circles placed later only lower it), so a walk passes the points
// it cannot use without testing them, and whole runs of them at once. The
// bound is for a circle alone, whose name asks nothing; the circle is then
// tested with its own name. A walk for a diameter resumes where the last walk
// of that diameter stopped, or at the first point it passed over for its name
// alone (another name may fit there), since every point before that is taken
// for that diameter for good.
class Layout {
public:
    static constexpr int kRun = 64;
    static constexpr double kCell = 256;  // more than any circle blocks around itself

    Layout(double width, int smallest)
        : width_(width),
          smallest_(smallest),
          spiral_(width, smallest / 2.0),
          columns_(int(std::floor(width / kCell)) + 1)
    {
        resume_.fill(0);
    }

    QPointF place(int artist, int d, const NameSpace& name)
    {
        const double r = d / 2.0;
        std::size_t k = resume_[std::size_t(d)];
        std::optional<std::size_t> passedForName;
        for (;;) {
            while (k >= points_.size()) grow();
            const std::size_t run = k / kRun;
            // A run still being made may get points that fit.
            if (runBest_[run] < d && (run + 1) * kRun <= points_.size()) {
                k = (run + 1) * kRun;
                continue;
            }
            if (best_[k] >= d) {
                const QPointF p = points_[k];
                const bool circleFits = inWindow(p.x(), r) && clearOfAll(p.x(), p.y(), r, NameSpace());
                if (circleFits && clearOfAll(p.x(), p.y(), r, name)) {
                    put(artist, p, d, name);
                    best_[k] = std::int16_t(smallest_ - 1);
                    resume_[std::size_t(d)] = passedForName.value_or(k + 1);
                    return p;
                }
                if (circleFits && !passedForName) passedForName = k;
                // Where only the name did not fit, the circle alone still does.
                best_[k] = std::int16_t(bestAt(p, circleFits ? d : d - 1));
            }
            ++k;
            if (k % kRun == 0 && k <= points_.size()) tighten(run);
        }
    }

    const QList<Placement>& placements() const { return placements_; }

private:
    bool inWindow(double x, double r) const { return r <= x && x <= width_ - r; }

    bool clearOfAll(double x, double y, double r, const NameSpace& name) const
    {
        const int cx = column(x);
        const int cy = int(std::floor(y / kCell));
        for (int j = std::max(cy - 1, rowBase_); j <= cy + 1 && j < rowBase_ + rows_; ++j)
            for (int i = cx - 1; i <= cx + 1; ++i) {
                if (i < 0 || i >= columns_) continue;
                for (const Circle& placed : cells_[std::size_t((j - rowBase_) * columns_ + i)])
                    if (!clearsCircle(x, y, r, name, placed.x, placed.y, placed.half, placed.name)) return false;
            }
        return true;
    }

    // The largest diameter up to `most` that fits at the point now, or one
    // below the smallest.
    int bestAt(QPointF p, int most) const
    {
        auto fits = [&](int d) { return inWindow(p.x(), d / 2.0) && clearOfAll(p.x(), p.y(), d / 2.0, NameSpace()); };
        if (most < smallest_ || !fits(smallest_)) return smallest_ - 1;
        int good = smallest_;
        int bad = most + 1;
        while (bad - good > 1) {
            const int mid = (good + bad) / 2;
            (fits(mid) ? good : bad) = mid;
        }
        return good;
    }

    void grow()
    {
        const QPointF p = spiral_.next();
        // What the window alone allows (the exact comparison decides at the edge).
        const double room = std::min(2 * p.x(), 2 * (width_ - p.x()));
        const int best = int(std::clamp(std::floor(room) + 1, double(smallest_ - 1), double(kMaxDiameter)));
        if (points_.size() % kRun == 0) runBest_.push_back(std::int16_t(smallest_ - 1));
        points_.push_back(p);
        best_.push_back(std::int16_t(best));
        runBest_.back() = std::max(runBest_.back(), std::int16_t(best));
    }

    void tighten(std::size_t run)
    {
        const auto first = best_.begin() + std::ptrdiff_t(run * kRun);
        runBest_[run] = *std::max_element(first, first + kRun);
    }

    void put(int artist, QPointF p, int d, const NameSpace& name)
    {
        const int j = int(std::floor(p.y() / kCell));
        if (rows_ == 0) rowBase_ = j;
        if (j < rowBase_ || j >= rowBase_ + rows_) {
            // Room for twice the rows on the side that grows.
            const int low = std::min(rowBase_, j < rowBase_ ? j - rows_ : rowBase_);
            const int high = std::max(rowBase_ + rows_, j >= rowBase_ + rows_ ? j + 1 + rows_ : rowBase_ + rows_);
            std::vector<std::vector<Circle>> cells(std::size_t((high - low) * columns_));
            for (int row = 0; row < rows_; ++row)
                for (int i = 0; i < columns_; ++i)
                    cells[std::size_t((row + rowBase_ - low) * columns_ + i)] =
                        std::move(cells_[std::size_t(row * columns_ + i)]);
            cells_ = std::move(cells);
            rowBase_ = low;
            rows_ = high - low;
        }
        cells_[std::size_t((j - rowBase_) * columns_ + column(p.x()))].push_back({p.x(), p.y(), d / 2.0, name});
        placements_.append({artist, p, d, name});
    }

    int column(double x) const { return std::clamp(int(std::floor(x / kCell)), 0, columns_ - 1); }

    double width_;
    int smallest_;
    Spiral spiral_;
    std::vector<QPointF> points_;
    std::vector<std::int16_t> best_;
    std::vector<std::int16_t> runBest_;
    std::array<std::size_t, kMaxDiameter + 1> resume_;
    // The placed circles by cell of kCell x kCell px: columns across the
    // width, rows from rowBase_ on; each kept with its centre, half its
    // diameter and its name beside the others of its cell.
    struct Circle {
        double x;
        double y;
        double half;
        NameSpace name;
    };
    int columns_;
    int rowBase_ = 0;
    int rows_ = 0;
    std::vector<std::vector<Circle>> cells_;
    QList<Placement> placements_;
};

Cloud compute(const QList<LibraryArtist>& artists, double width)
{
    Cloud cloud;
    if (artists.isEmpty()) return cloud;
    const double w = std::max(width, kLeastWidth);
    const qint64 most = std::max<qint64>(artists.first().count, 1);
    QList<int> diameters;
    diameters.reserve(artists.size());
    for (const LibraryArtist& artist : artists) diameters << diameterOf(artist.count, most);
    Layout layout(w, *std::min_element(diameters.begin(), diameters.end()));
    for (int i = 0; i < artists.size(); ++i) layout.place(i, diameters[i], nameSpaceOf(artists[i].name, diameters[i]));

    cloud.placements = layout.placements();
    double top = cloud.placements.first().centre.y() - cloud.placements.first().diameter / 2.0;
    double bottom = 0;
    for (const Placement& p : cloud.placements) {
        top = std::min(top, p.centre.y() - p.diameter / 2.0);
        bottom = std::max(bottom, p.centre.y() + p.diameter / 2.0 + p.name.room);
    }
    for (Placement& p : cloud.placements) p.centre.ry() -= top;
    cloud.height = bottom - top;
    return cloud;
}

struct Kept {
    std::weak_ptr<const QList<LibraryArtist>> list;
    double width = 0;
    CloudRef cloud;
};

std::unordered_map<const void*, Kept>& kept()
{
    static std::unordered_map<const void*, Kept> map;
    return map;
}

int& computedCount()
{
    static int count = 0;
    return count;
}

}  // namespace

CloudRef _keptCloud(const FrozenList<LibraryArtist>& artists, double width)
{
    static const CloudRef none = std::make_shared<const Cloud>();
    if (!artists) return none;
    auto& map = kept();
    std::erase_if(map, [](const auto& entry) { return entry.second.list.expired(); });
    const auto found = map.find(artists.get());
    if (found != map.end() && found->second.list.lock() == artists && found->second.width == width)
        return found->second.cloud;
    return nullptr;
}

Cloud _layCloud(const QList<LibraryArtist>& artists, double width) { return compute(artists, width); }

CloudRef _keepCloud(const FrozenList<LibraryArtist>& artists, double width, Cloud cloud)
{
    ++computedCount();
    auto made = std::make_shared<const Cloud>(std::move(cloud));
    if (artists) kept()[artists.get()] = Kept{artists, width, made};
    return made;
}

CloudRef _cloud(const FrozenList<LibraryArtist>& artists, double width)
{
    if (CloudRef found = _keptCloud(artists, width)) return found;
    return _keepCloud(artists, width, compute(*artists, width));
}

namespace _clouds {

int size()
{
    auto& map = kept();
    std::erase_if(map, [](const auto& entry) { return entry.second.list.expired(); });
    return int(map.size());
}

int computed() { return computedCount(); }

void clear() { kept().clear(); }

}  // namespace _clouds

}  // namespace library
