#include "pages/now_playing/lyrics_state.h"

#include <algorithm>
#include <cmath>

#include "ui/clock_timer.h"
#include "ui/motion.h"

namespace now_playing {

LyricsState::LyricsState(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), resume_(new motion::ClockTimer(this))
{
    connect(resume_, &motion::ClockTimer::timeout, this, &LyricsState::_resume);
}

LyricsState::~LyricsState() { dispose(); }

bool LyricsState::resumePending() const { return resume_->isActive(); }

void LyricsState::wheelStep(double dy)
{
    _stopFling();
    wheel_ = true;
    const Range r = hooks_.range();
    _scrollBy(kWheelFactor * dy, r.start, r.lower, r.upper);
}

void LyricsState::_pan(double delta)
{
    _stopFling();
    const qint64 now = motion::clock().nowMs();
    const double dt = double(now - lastPan_) / 1000.0;
    lastPan_ = now;
    const double sample = dt > 0 && dt < kSampleGap ? delta / dt : 0.0;
    velocity_ = 0.4 * velocity_ + 0.6 * sample;
    wheel_ = false;
    const Range r = hooks_.range();
    _scrollBy(delta, r.start, r.lower, r.upper);
}

void LyricsState::_panEnd()
{
    if (!manual_ || motion::clock().nowMs() - lastPan_ > kFlingGapMs) return;
    if (std::abs(velocity_) < kFlingMinVelocity) return;
    fling_.emplace(kFlingDrag, manualOffset_, velocity_, FrictionSimulation::Tolerance{});
    velocity_ = 0;
    flingStart_ = motion::clock().nowMs();
    if (hooks_.flingStarted) hooks_.flingStarted();
}

void LyricsState::_scrollBy(double delta, double start, double lower, double upper)
{
    if (disposed_) return;
    resume_->stop();
    lower_ = lower;
    upper_ = upper;
    if (!manual_) {
        manualOffset_ = start;
        manualStart_ = motion::clock().nowMs();
    }
    manual_ = true;
    manualOffset_ = std::clamp(manualOffset_ + delta, lower, std::max(lower, upper));
    hooks_.rebuild();
    restartResume();
}

void LyricsState::_onFling(double t)
{
    if (!fling_ || disposed_ || !hooks_.shown()) return;
    const double x = std::clamp(fling_->x(t), lower_, std::max(lower_, upper_));
    manualOffset_ = x;
    hooks_.rebuild();
    restartResume();
    if (fling_->isDone(t) || x == lower_ || x == upper_) _stopFling();
}

void LyricsState::_stopFling() { fling_.reset(); }

void LyricsState::_resume()
{
    resume_->stop();
    _stopFling();
    if (disposed_ || !hooks_.shown()) return;
    manual_ = false;
    hooks_.rebuild();
}

void LyricsState::reset()
{
    resume_->stop();
    fling_.reset();
    manual_ = false;
    manualOffset_ = 0;
    manualStart_ = kLongAgo;
    wheel_ = false;
    velocity_ = 0;
    lastPan_ = kLongAgo;
}

void LyricsState::dispose()
{
    disposed_ = true;
    resume_->stop();
    fling_.reset();
}

void LyricsState::restartResume() { resume_->start(kResumeMs); }

}  // namespace now_playing
