/*
 * Lays a frame's backdrop and pictures into the target image, cut into strips of rows shared
 * between threads. layLayers() first prepares one ProjectedCopy per layer on the calling thread;
 * the strips then share these and write separate rows, so they take no lock. Within a strip the
 * backdrop goes down first and the copies follow in list order, so a later layer lies over an
 * earlier one.
 */
#include "pages/coverflow/stage_layers.h"

#include <algorithm>
#include <vector>

#include "pages/coverflow/projected_copy.h"
#include "pages/coverflow/strip_workers.h"

namespace coverflow {

namespace {

// Lays the backdrop's rows from `top` to `bottom`, except under the pictures
// that will cover it outright on all of them.
void layBackdrop(const PixelsToDraw& pixels, const StageBackdrop& backdrop, const QRect& area, int top, int bottom,
                 const std::vector<ProjectedCopy>& copies)
{
    const QRect rows = backdrop.area & area & QRect(area.left(), top, area.width(), bottom - top + 1);
    if (rows.isEmpty()) return;
    // The spans of the rows left open, left to right.
    std::vector<std::pair<int, int>> open{{rows.left(), rows.right()}};
    for (const ProjectedCopy& copy : copies) {
        int left = 0;
        int right = -1;
        if (!copy.coversColumns(rows.top(), rows.bottom(), left, right)) continue;
        std::vector<std::pair<int, int>> rest;
        for (const auto& [from, to] : open) {
            if (right < from || left > to) {
                rest.emplace_back(from, to);
                continue;
            }
            // What sticks out on either side of the covered columns stays open: 0..99 under a
            // picture covering 30..59 becomes 0..29 and 60..99, while a span covered whole leaves
            // nothing.
            if (from < left) rest.emplace_back(from, left - 1);
            if (right < to) rest.emplace_back(right + 1, to);
        }
        open = std::move(rest);
    }
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        const size_t row = size_t(y - backdrop.area.top());
        // With fewer colours than the area has rows, the rows past the last colour get no
        // backdrop.
        if (row >= backdrop.rows.size()) break;
        for (const auto& [from, to] : open)
            std::fill_n(pixels.bits + y * pixels.stride + from, to - from + 1, backdrop.rows[row]);
    }
}

}  // namespace

void layLayers(QImage& target, const QRect& clip, const QList<StageLayer>& layers, StripWorkers& workers,
               const StageBackdrop& backdrop)
{
    const QRect area = clip & target.rect();
    const QRect backdropArea = backdrop.area & area;
    if (area.isEmpty() || (layers.isEmpty() && backdropArea.isEmpty())) return;
    const PixelsToDraw pixels = PixelsToDraw::of(target);
    std::vector<ProjectedCopy> copies;
    copies.reserve(size_t(layers.size()));
    QRect drawn = backdropArea;
    for (const StageLayer& layer : layers) {
        copies.emplace_back(pixels.size, area, layer.source, layer.toDevice, layer.opacity, layer.smooth, layer.shade);
        drawn |= copies.back().area();
    }
    if (drawn.isEmpty()) return;
    // Strips of whole rows: each is read and written along its lines.
    workers.runRows(drawn.top(), drawn.bottom(), [&](int top, int bottom) {
        // The locals captured by reference outlive the strips, since runRows() returns only once
        // all have run.
        if (!backdropArea.isEmpty()) layBackdrop(pixels, backdrop, area, top, bottom, copies);
        for (const ProjectedCopy& copy : copies) copy.drawRows(pixels, top, bottom);
    });
}

}  // namespace coverflow
