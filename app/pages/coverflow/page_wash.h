#pragma once

// The wash behind the cover flow: the selected cover's deep colour at the
// top fading to black, or a dim grey without a selected cover, and plain
// black below its last stop. It changes only down the page, so it is also
// kept as a column of one device px per row, from which the stage lays the
// rows behind its covers itself.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <optional>

namespace coverflow {

class PageWash {
public:
    // The colour of the selected cover (none: the idle wash) and the page's height.
    void setLook(std::optional<QColor> deep, int height);

    // Lays the wash on the page's rows from `top` to `bottom` (exclusive).
    void paint(QPainter& p, int width, int top, int bottom) const;
    // The wash as laid at `ratio`: one px wide, one row per device row.
    const QImage& column(double ratio);

private:
    QLinearGradient gradient() const;
    // The first page row of plain black.
    int plainTop() const;

    std::optional<QColor> deep_;
    int height_ = 0;
    QImage column_;
    bool columnFresh_ = false;
};

}  // namespace coverflow
