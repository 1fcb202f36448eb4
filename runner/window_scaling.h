#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The main window's sizes are given in logical pixels at 96 dots per inch and
// scaled to the monitor's resolution.
namespace runner {

inline constexpr int kBaseDpi = 96;

// a × b / c rounded to the nearest integer, halves away from zero; -1 when c
// is 0.
int mulDiv(int a, int b, int c);

// One logical coordinate or length at `dpi`: times dpi / 96, truncated toward
// zero (1440 at 120 dpi is 1800, 10 is 12).
int scaleTruncated(int logical, int dpi);

// Where a window placed at `origin` with `size` logical pixels lands, in
// physical pixels.
QRect scaledWindowRect(QPoint origin, QSize size, int dpi);

// The smallest physical size of the main window: 1280 × 800 scaled to `dpi`,
// rounded to the nearest pixel.
QSize minimumTrackSize(int dpi);

// Physical pixels in Qt's device-independent pixels on a screen whose device
// pixel ratio is `ratio` (Qt scales them back when it places the window).
QRect toDeviceIndependent(const QRect& physical, qreal ratio);
QSize toDeviceIndependent(const QSize& physical, qreal ratio);

}  // namespace runner
