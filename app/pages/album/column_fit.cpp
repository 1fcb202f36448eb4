/*
 * Finds the cover side and title size for a limited height by trying sizes against the caller's
 * height function, shrinking the title before the cover.
 */
#include "pages/album/column_fit.h"

#include <algorithm>
#include <cmath>

namespace album {

ColumnFit fitColumn(double cover, double title, double smallTitle, double room, const ColumnHeight& heightOf)
{
    if (heightOf(cover, title) <= room) return {cover, title};
    const double small = std::min(title, smallTitle);
    if (heightOf(cover, small) <= room) {
        // The largest whole type size that fits: fonts are drawn at whole pixels.
        double fits = small;
        double tooLarge = title;
        // fits holds a size that fitted and tooLarge one that did not; 44 and 72 try 58 first.
        while (tooLarge - fits > 1) {
            const double middle = std::floor((fits + tooLarge) / 2);
            (heightOf(cover, middle) <= room ? fits : tooLarge) = middle;
        }
        return {cover, fits};
    }
    const double over = heightOf(cover, small) - room;
    // The inner min keeps the clamp's bounds in order for a cover already below 240.
    return {std::clamp(std::floor(cover - over), std::min(kLeastCover, cover), cover), small};
}

}  // namespace album
