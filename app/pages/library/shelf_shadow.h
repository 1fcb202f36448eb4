#pragma once

// The face-out album's shadow at full focus as one picture, shared by every
// shelf: made once per scale and device pixel ratio and kept, so a new shelf
// (the albums tab shown again, a library that finished scanning) casts it at
// once instead of making it again. Narrower albums take its corners and
// shorter lengths of its edges, weaker and dropped less far.

#include <QImage>
#include <QSize>

namespace library::shelf_shadow {

// How far it may reach past the album, blur and spread (virtual px), and how
// far into the album along an edge it still changes (its rounded corner and
// blur).
inline constexpr double kReach = 72;
inline constexpr double kBlur = 48;
inline constexpr double kSpread = -8;
inline constexpr double kEdgeFrom = 96;

// The picture's size in device px for shelves of the scale at the ratio.
QSize pixels(double scale, double ratio);
// How far in from each side of a picture of `pixels` device px the copies
// that cast every album's shadow reach; its middle is left unpainted.
int rim(QSize pixels, double scale, double ratio);
// Whether the picture of the scale and ratio is made already.
bool ready(double scale, double ratio);
// The picture of the scale and ratio, made now when it is not kept. The last
// few are kept: one per screen ratio while the window moves between screens.
const QImage& picture(double scale, double ratio);
// The picture made anew, on any thread; `keep` then keeps it (main thread).
QImage make(double scale, double ratio);
void keep(double scale, double ratio, QImage made);

}  // namespace library::shelf_shadow
