#pragma once

// The floor laid on the device px by our own loops, shared out in strips of
// rows between the painting thread and the stage's workers: a frame that
// moves the stage lays the floor again over the whole width, which the
// painter alone does slower than the covers themselves.

#include <QImage>
#include <QRect>

namespace coverflow {

class StripWorkers;

// From device row `fadeTop` on, the fade's column (one premultiplied px per
// row, 1 px wide) is laid over each row as the painter's source-over would
// lay it; from row `blackTop` on, the rows are the opaque `black`. Only the
// px of `area` change.
void layFloorRows(QImage& target, const QRect& area, const QImage& fadeColumn, int fadeTop, int blackTop, quint32 black,
                  StripWorkers& workers);

}  // namespace coverflow
