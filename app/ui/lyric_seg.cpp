/*
 * Draws a seek bar with elapsed and total times, over which the current lyric rises on hover or
 * drag. The owner feeds state through setView(); the Scrubber child takes the pointer, calls the
 * owner's scrub and seek functions, and paints through paintBar(). Changes from either side meet
 * in sync(), which starts the lyric's fade, updates the tip and repaints. view_ is the latest
 * state and shown_ the one last synced, so small ticks can be held back until they add up.
 */
#include "ui/lyric_seg.h"

#include <QPainter>
#include <cmath>

#include "state/data.h"
#include "ui/mini_segments.h"
#include "ui/scrubber.h"
#include "ui/squircle.h"
#include "ui/squircle_span.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/theme_player_tokens.h"
#include "ui/tip.h"

namespace shell {

namespace {

constexpr double kLyricSize = 14;
constexpr double kTimeSize = 12;
// The lyric line starts this share of its height below its place.
constexpr double kLyricDrop = 0.4;
// The least move of the fill (px) that a repaint shows.
constexpr double kVisibleStep = 0.25;
namespace lyric_seg_look = theme::lyric_seg;

}  // namespace

LyricSeg::LyricSeg(std::function<void(double)> onScrub, std::function<void(double)> onSeek, QWidget* parent)
    : QWidget(parent),
      scrubber_(new Scrubber([this](QPainter& painter, const QRectF& rect, std::optional<double> hover,
                                    bool dragging) { paintBar(painter, rect, hover, dragging); },
                             std::move(onScrub), std::move(onSeek), this)),
      tip_(new TipAnchor(this)),
      show_(this, 0.0, [this] { scrubber_->update(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(kWidth), int(kSegHeight));
    scrubber_->setGeometry(rect());
    connect(scrubber_, &Scrubber::statesChanged, this, &LyricSeg::sync);
}

void LyricSeg::setView(const View& view)
{
    if (view == view_) return;
    // A position tick shows only when the time text changes or the fill
    // moves by a visible part of a pixel: most ticks of a long track do
    // neither, and a repaint here repaints the page under the bar as well.
    View moved = shown_;
    moved.progress = view.progress;
    moved.position = view.position;
    // The first test finds changes other than progress and position. The fill is compared with the
    // last synced view, not the last tick: on a bar 200 wide, steps of 0.001 move it 0.2 px, so
    // the first is held back and the second, 0.4 px in total, repaints.
    const bool seen = !(moved == view) || data::fmtTime(view.position) != data::fmtTime(shown_.position) ||
                      std::abs((view.progress - shown_.progress) * scrubber_->width()) >= kVisibleStep;
    // Stored even when nothing is repainted, so a later repaint from hovering or the fade draws
    // the newest position.
    view_ = view;
    if (seen) sync();
}

bool LyricSeg::showsLyric() const
{
    return (scrubber_->hover() || scrubber_->dragging()) && view_.miniLyric && view_.hasLyrics;
}

QString LyricSeg::totalText() const { return data::fmtTime(double(view_.duration)); }

QString LyricSeg::elapsedText() const
{
    // During a drag the time follows the pointer, not playback: halfway along a duration of 240 it
    // is the time for 120.
    if (scrubber_->dragging()) return data::fmtTime(scrubber_->hover().value_or(0.0) * double(view_.duration));
    return data::fmtTime(view_.position);
}

QColor LyricSeg::elapsedColor() const
{
    return motion::lerp(lyric_seg_look::elapsed, lyric_seg_look::elapsedUnderLyric, show_.value());
}

void LyricSeg::sync()
{
    // Marks this view as the one on screen; setView() measures later moves from here.
    shown_ = view_;
    show_.animateTo(showsLyric() ? 1.0 : 0.0, lyric_seg_look::showMs, motion::Curve::easeOutCubic());
    const std::optional<double> h = scrubber_->hover();
    // The tip shows the time under a hovering pointer. It goes away in a drag, when the elapsed
    // text shows that time instead.
    const bool tip = h && !scrubber_->dragging();
    const double at = h.value_or(0.0);
    tip_->update(data::fmtTime(at * double(view_.duration)), tip, false, at * width());
    scrubber_->update();
}

void LyricSeg::paintBar(QPainter& painter, const QRectF& rect, std::optional<double> hover, bool dragging)
{
    const double radius = theme::player_bar::tileRadius;
    const double w = rect.width();
    // Fill and handle both follow the view's progress, so a drag moves them when the owner passes
    // a new view. Clamping keeps them within the bar.
    const double p = std::clamp(view_.progress, 0.0, 1.0);
    theme::paintSquircleSpan(painter, rect, radius, theme::player_bar::tile, 0, w);
    theme::paintSquircleSpan(painter, rect, radius, lyric_seg_look::played, 0, w * p);
    // The band runs from the fill's edge to the pointer, so it is drawn just when the pointer is
    // ahead of it.
    if (hover && !dragging && *hover > p)
        theme::paintSquircleSpan(painter, rect, radius, lyric_seg_look::hoverBand, w * p, w * *hover);
    if (dragging) {
        painter.save();
        // Near either end the handle would stick out past the rounded corners, so it is clipped to
        // the bar's shape.
        painter.setClipPath(theme::squirclePath(rect, radius));
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::accent);
        painter.drawRoundedRect(QRectF(rect.left() + w * p - 1, rect.top() + kHandleInset, 2,
                                       std::max(0.0, rect.height() - 2 * kHandleInset)),
                                lyric_seg_look::handleRadius, lyric_seg_look::handleRadius);
        painter.restore();
    } else if (hover) {
        theme::paintSquircleSpan(painter, rect, radius, lyric_seg_look::hoverLine, w * *hover - 1, w * *hover + 1);
    }
    // The texts stay inside the bar while they move.
    painter.setClipRect(rect, Qt::IntersectClip);

    const double s = show_.value();
    const double inner = std::max(1.0, w - 2 * kInset);
    if (s > 0 && !view_.lyric.isEmpty()) {
        const theme::Tx line = theme::tx(view_.lyric, kLyricSize, theme::Ts().w(600).c(lyric_seg_look::lyric));
        // The line climbs as it fades in: halfway, with a line height of 20, it is still 0.5 * 0.4
        // * 20 = 4 px below its place.
        const double drop = (1.0 - s) * kLyricDrop * line.lineHeight();
        painter.save();
        painter.setOpacity(painter.opacity() * s);
        line.paint(painter, QRectF(rect.left() + kInset, rect.top() + kLyricTop + drop, inner, line.lineHeight()));
        painter.restore();
    }

    const theme::Tx total = theme::tx(totalText(), kTimeSize, theme::Ts().w(600).tnum().c(lyric_seg_look::total),
                                      theme::TxOptions(1, Qt::AlignRight));
    const theme::Tx elapsed = theme::tx(elapsedText(), kTimeSize, theme::Ts().w(600).tnum().c(elapsedColor()));
    const double lh = total.lineHeight();
    const double centred = (rect.height() - lh) / 2;
    const double bottom = rect.height() - lh;
    // The times sink from the middle towards the bottom as the lyric appears. In a bar 40 high
    // with lines of 16 the two places are 12 and 24, and kTimeDrop sets the share of those 12 px
    // covered at full show.
    const double y = rect.top() + centred + kTimeDrop * s * (bottom - centred);
    // Both times get the same box; the total is aligned right in it, so they stand at opposite
    // ends.
    elapsed.paint(painter, QRectF(rect.left() + kInset, y, inner, lh));
    total.paint(painter, QRectF(rect.left() + kInset, y, inner, lh));
}

}  // namespace shell
