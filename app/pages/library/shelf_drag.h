#pragma once

// A horizontal drag of the album shelf: the fractional position it moves
// (115 virtual px per album, at most 0.4 album past either end), and the
// release velocity from the moves of the last 100 ms.

#include <QList>
#include <QtGlobal>

namespace library {

class ShelfDrag {
public:
    // Virtual px that move the shelf by one album.
    static constexpr double kUnit = 115;
    // How far past the first and last album a drag may pull.
    static constexpr double kOvershoot = 0.4;
    // The share of a fling's travel in one second that the release adds.
    static constexpr double kFling = 0.15;
    // The moves a release velocity is taken from, and the pause before a
    // release that makes it a stop.
    static constexpr qint64 kVelocityWindowMs = 100;
    static constexpr qint64 kStoppedAfterMs = 40;
    // Velocities (px per second) below the least count as none; above the
    // most they are cut.
    static constexpr double kMinFling = 50;
    static constexpr double kMaxFling = 8000;

    // Starts at the shelf position with the pointer at x (virtual px) at a
    // clock time.
    ShelfDrag(double position, double x, qint64 ms);

    // The pointer moved to x: the new position, for a shelf of count albums.
    double moveTo(double x, qint64 ms, int count);
    double position() const { return position_; }

    // The pointer's velocity at a release at the clock time, in virtual px
    // per second (positive to the right).
    double velocity(qint64 ms) const;
    // The album a release with the velocity settles on.
    int settleIndex(double velocity) const;
    // The album a cancelled drag settles on.
    int cancelIndex() const;

private:
    struct Sample {
        qint64 ms;
        double x;
    };

    double position_;
    double lastX_;
    QList<Sample> samples_;
};

}  // namespace library
