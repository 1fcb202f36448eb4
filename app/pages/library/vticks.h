#pragma once

// The painter of the year scrubber: 56 ticks hanging left of one line,
// swelling into a bell around the cursor tick, a pointer left of the box at
// the cursor tick, the hover label left of the box, and up to six years
// written down the right side at fixed places.

#include <QColor>
#include <QPainter>
#include <QStringList>

namespace library {

struct VTicks {
    static constexpr double kWidth = 44;
    static constexpr double kPitch = 9.786;
    static constexpr int kTicks = 56;
    static constexpr double kHeight = 548.016;
    static constexpr double kRight = 20;
    static constexpr double kTickHeight = 3;
    static constexpr double kCursorLength = 17;
    static constexpr double kRestLength = 5;
    static constexpr double kBellLength = 12;
    static constexpr double kBellWidth = 1352;
    static constexpr double kLabelSize = 11;
    static constexpr double kYearSize = 10;
    static constexpr double kYearLeft = 33;
    static constexpr int kMaxYears = 6;
    // Where the first to sixth year are centred.
    static constexpr double kYearCentres[kMaxYears] = {20.0, 113.6, 221.3, 328.9, 436.6, 530.2};

    int cursorTick = 3;
    int hoverTick = 0;
    double hoverOpacity = 0;
    QString hoverLabel;
    QColor color;
    QStringList years;

    // The middle of a tick.
    static double tickMiddle(int tick) { return kPitch * tick + kTickHeight / 2; }
    double tickLength(int tick) const;
    double tickAlpha(int tick) const;

    // Paints in the scrubber's box, the pointer and the hover label reaching
    // left of it (x below 0).
    void paint(QPainter& painter) const;
};

}  // namespace library
