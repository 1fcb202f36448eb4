/*
 * Computes, animates and draws five bars from two numbers, a phase and an amplitude. barRect()
 * turns them into shapes and paint() draws those. PlayingBarsMotion steps the phase on a ticker
 * while playing and eases the amplitude apart from it, so the bars still sink after the phase has
 * stopped. Both end in changed(), which PlayingBars uses to compare the values with those last
 * painted.
 */
#include "ui/playing_bars.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ui/squircle.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace playing_bars {

namespace {

// Whole swings per period: when t wraps from 1 to 0 each sine is back where it began, so the bars
// do not jump.
constexpr std::array<double, 5> kCycles{5, 7, 6, 8, 5};
constexpr std::array<double, 5> kPhase{0.0, 1.7, 0.6, 2.9, 4.1};
constexpr std::array<double, 5> kFull{8, 12, 16, 12, 8};

}  // namespace

QRectF barRect(int i, double t, double amplitude)
{
    const auto at = std::size_t(std::clamp(i, 0, 4));
    const double s = std::sin(kCycles[at] * 2 * std::numbers::pi * t + kPhase[at]);
    // The sine is brought from -1..1 to 0.25..1. For the middle bar at sine 0 and amplitude 1, 13
    // * 0.625 + 3 gives 11.125; amplitude 0 gives the minimum, 3.
    const double h = (kFull[at] - kMinHeight) * ((0.5 * s + 0.5) * 0.75 + 0.25) * amplitude + kMinHeight;
    return QRectF(1.5 + 3.5 * i, (kSide - h) / 2, 2, h);
}

void paint(QPainter& painter, QPointF topLeft, const QColor& color, double t, double amplitude)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < 5; ++i)
        painter.drawPath(
            theme::squirclePath(barRect(i, t, amplitude).translated(topLeft), theme::equaliser::barRadius));
    painter.restore();
}

}  // namespace playing_bars

// PlayingBarsMotion

PlayingBarsMotion::PlayingBarsMotion(QWidget* owner, bool playing, double restLevel, std::function<void()> onChange)
    : owner_(owner),
      onChange_(std::move(onChange)),
      playing_(playing),
      restLevel_(restLevel),
      amplitude_(owner, playing ? 1.0 : restLevel, [this] { changed(); })
{
    if (playing_) start();
}

// The ticker's listener captures this object, so it must be removed first.
PlayingBarsMotion::~PlayingBarsMotion() { stop(); }

void PlayingBarsMotion::update(bool playing, double restLevel)
{
    playing_ = playing;
    restLevel_ = restLevel;
    amplitude_.animateTo(playing ? 1.0 : restLevel, theme::equaliser::amplitudeMs, motion::Curve::easeOutCubic());
    // Testing ticking() keeps a repeated update from adding a second listener.
    if (playing && !ticking()) start();
    if (!playing && ticking()) stop();
}

void PlayingBarsMotion::start()
{
    if (!owner_) return;
    // Goes on from the phase where the bars last stopped.
    startT_ = t_;
    startMs_ = motion::clock().nowMs();
    ticker_ = motion::Ticker::of(owner_);
    listenId_ = ticker_->listen([this](qint64 now) { step(now); });
}

void PlayingBarsMotion::stop()
{
    if (listenId_ && ticker_) ticker_->unlisten(listenId_);
    listenId_ = 0;
}

void PlayingBarsMotion::step(qint64 nowMs)
{
    const double elapsed = double(nowMs - startMs_) / theme::equaliser::periodMs;
    // Counted from the start, not step by step, so late ticks add no drift. From 0.75, half a
    // period later, 1.25 wraps to 0.25.
    t_ = std::fmod(startT_ + elapsed, 1.0);
    changed();
}

void PlayingBarsMotion::changed()
{
    if (onChange_)
        onChange_();
    else if (owner_)
        owner_->update();
}

// PlayingBars

PlayingBars::PlayingBars(bool playing, std::optional<QColor> color, double restLevel, QWidget* parent)
    : QWidget(parent),
      color_(std::move(color)),
      restLevel_(restLevel),
      motion_(this, playing, restLevel, [this] { repaintIfMoved(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void PlayingBars::setPlaying(bool playing) { motion_.update(playing, restLevel_); }

void PlayingBars::setRestLevel(double restLevel)
{
    restLevel_ = restLevel;
    motion_.update(motion_.playing(), restLevel_);
}

void PlayingBars::setColor(std::optional<QColor> color)
{
    color_ = std::move(color);
    repaintIfMoved();
}

QColor PlayingBars::color() const { return color_.value_or(theme::accent); }

void PlayingBars::repaintIfMoved()
{
    if (motion_.t() != paintedT_ || motion_.amplitude() != paintedAmplitude_ || color() != paintedColor_) update();
}

void PlayingBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Stored, then drawn from, so repaintIfMoved() compares with exactly what was painted.
    paintedT_ = motion_.t();
    paintedAmplitude_ = motion_.amplitude();
    paintedColor_ = color();
    const QPointF topLeft((width() - playing_bars::kSide) / 2, (height() - playing_bars::kSide) / 2);
    playing_bars::paint(painter, topLeft, paintedColor_, paintedT_, paintedAmplitude_);
}
