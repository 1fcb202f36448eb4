#pragma once

// How the album page's left column (cover, kind line, title, artist line and
// actions) fits a page too short for it, so that the actions stay clear of
// the mini player: the title steps down from its size only as far as the
// column needs, to the small title size at least; a column still too tall
// takes its cover down as far as it needs, to a least side.

#include <functional>

namespace album {

struct ColumnFit {
    double cover = 0;
    double title = 0;

    bool operator==(const ColumnFit&) const = default;
};

// The column's height for a cover side and a title size.
using ColumnHeight = std::function<double(double cover, double title)>;

inline constexpr double kLeastCover = 240;

// The cover's side and the title's type size of a column at most `room` px
// high: the full cover and the title's own size when they fit; a column that
// does not fit even with the least cover takes the least cover and the small
// title (the page lets it scroll).
ColumnFit fitColumn(double cover, double title, double smallTitle, double room, const ColumnHeight& heightOf);

}  // namespace album
