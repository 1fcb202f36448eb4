#pragma once

// The manual scroll of the lyric pane: wheel steps and trackpad pans move the
// column by hand, a pan that ends fast flings it on with friction, and 3 s
// after the last input (or at once on a tap) the pane follows playback again.
// Times are read from the animation clock, so tests step them by hand. The
// pane supplies where a scroll starts and its bounds, rebuilds when asked,
// and steps the fling on its frames.

#include <QObject>
#include <functional>
#include <limits>
#include <optional>

#include "pages/now_playing/friction_simulation.h"

namespace motion {
class ClockTimer;
}

namespace now_playing {

class LyricsState : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kResumeMs = 3000;
    static constexpr double kWheelFactor = 2.5;
    // A pan ending later than this after its last step does not fling...
    static constexpr qint64 kFlingGapMs = 80;
    // ...nor one slower than this (px/s).
    static constexpr double kFlingMinVelocity = 80;
    static constexpr double kFlingDrag = 0.03;
    // Pan steps further apart than this give no velocity sample (seconds).
    static constexpr double kSampleGap = 0.1;
    // "Never": long before any clock time.
    static constexpr qint64 kLongAgo = std::numeric_limits<qint64>::min() / 4;

    // Where a manual scroll starts (the flat top of the current line minus
    // the anchor) and how far it may go.
    struct Range {
        double start = 0;
        double lower = 0;
        double upper = 0;
    };

    struct Hooks {
        std::function<Range()> range;
        // Lay the lines out again with the new state.
        std::function<void()> rebuild;
        // The pane is still there to follow playback.
        std::function<bool()> shown;
        // A fling began: the pane steps it on its frames.
        std::function<void()> flingStarted;
    };

    explicit LyricsState(Hooks hooks, QObject* parent = nullptr);
    ~LyricsState() override;

    bool manual() const { return manual_; }
    double manualOffset() const { return manualOffset_; }
    qint64 manualStart() const { return manualStart_; }
    bool wheel() const { return wheel_; }
    double velocity() const { return velocity_; }
    double lowerBound() const { return lower_; }
    double upperBound() const { return upper_; }
    bool resumePending() const;
    bool flinging() const { return fling_.has_value(); }
    // When the running fling started, on the animation clock.
    qint64 flingStartMs() const { return flingStart_; }

    // A mouse wheel step of dy pixels (positive moves the lines up).
    void wheelStep(double dy);
    // A trackpad pan step by delta pixels of scroll offset.
    void _pan(double delta);
    void _panEnd();
    void _scrollBy(double delta, double start, double lower, double upper);
    // A frame of the fling, t seconds after it started.
    void _onFling(double t);
    void _stopFling();
    void _resume();
    // The pane is hidden: back to following, as a pane shown afresh.
    void reset();
    // The pane goes: no timer, no fling.
    void dispose();

private:
    void restartResume();

    Hooks hooks_;
    bool manual_ = false;
    double manualOffset_ = 0;
    motion::ClockTimer* resume_;
    qint64 manualStart_ = kLongAgo;
    bool wheel_ = false;
    std::optional<FrictionSimulation> fling_;
    qint64 flingStart_ = 0;
    double velocity_ = 0;
    qint64 lastPan_ = kLongAgo;
    double lower_ = 0;
    double upper_ = 0;
    bool disposed_ = false;
};

}  // namespace now_playing
