/*
 * Paints the playback bar with its two time labels and passes scrubbing and seeking on to the app.
 * Position changes arrive often, so refresh() compares the new values with those last drawn and
 * repaints only the strip that changed. A new duration, a hover or a drag goes through sync()
 * instead, which repaints the whole bar and updates the time tip. The drawing itself is done by
 * paintBar(), called from the scrubber.
 */
#include "pages/now_playing/progress.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/now_playing/theme_now_playing_tokens.h"
#include "state/app_state.h"
#include "ui/scrubber.h"
#include "ui/squircle.h"
#include "ui/squircle_span.h"
#include "ui/state_binding.h"
#include "ui/text.h"
#include "ui/theme.h"
#include "ui/tip.h"

namespace now_playing {

namespace now_playing_look = theme::now_playing;

Progress::Progress(AppState& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      scrubber_(new Scrubber([this](QPainter& painter, const QRectF& rect, std::optional<double> hover,
                                    bool dragging) { paintBar(painter, rect, hover, dragging); },
                             [&app](double f) { app.scrub(f); }, [&app](double f) { app.seek(f); }, this)),
      tip_(new TipAnchor(this)),
      // The duration comes with the current item.
      binding_(new StateBinding(this, app, {StateArea::playback, StateArea::queue}, [this] { refresh(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(width(), kHeight);
    connect(scrubber_, &Scrubber::statesChanged, this, &Progress::sync);
    // The position has its own binding beside the state areas; both end in refresh(), which drops
    // calls that bring nothing new.
    StateBinding::bindPosition(this, app, [this](double) { refresh(); });
    binding_->refreshNow();
}

void Progress::resizeEvent(QResizeEvent*) { scrubber_->setGeometry(rect()); }

void Progress::refresh()
{
    const double progress = app_.progress();
    const double position = app_.position();
    const qint64 duration = app_.track().seconds;
    if (progress == progress_ && position == position_ && duration == duration_) return;
    const bool durationChanged = duration != duration_;
    // The labels change once a second; the fill may move by less than a
    // pixel since it was last drawn.
    const bool labelChanged = data::fmtTime(position) != data::fmtTime(shownPosition_);
    // Measured against the progress last drawn, not the last one received, so that tiny steps add
    // up. On a bar 100 wide, steps of 0.001 move the fill by 0.1 each, and the third one triggers
    // a repaint.
    const bool fillMoved = std::abs((progress - shownProgress_) * width()) >= 0.25;
    progress_ = progress;
    position_ = position;
    duration_ = duration;
    // The duration label and the time in the tip both depend on it, so a partial repaint would not
    // do.
    if (durationChanged) {
        sync();
        return;
    }
    if (!labelChanged && !fillMoved) return;
    // The rest of the bar, and the cover beneath its far end, stay as drawn.
    const double w = width();
    // The strip between the old and new fill edges, in either direction, since a seek may go back.
    // From 0.5 to 0.75 on a width of 400 it runs from 200 to 300, widened by 2 on each side for
    // soft edges.
    const double from = std::clamp(std::min(progress_, shownProgress_), 0.0, 1.0) * w;
    const double to = std::clamp(std::max(progress_, shownProgress_), 0.0, 1.0) * w;
    QRect changed(QPoint(int(std::floor(from)) - 2, 0), QPoint(int(std::ceil(to)) + 2, height()));
    if (labelChanged) {
        // Takes the wider of the old and new labels, so that a shorter text leaves no remains of
        // the longer one.
        const double right = std::max(positionLabelRight(shownPosition_), positionLabelRight(position_));
        changed = changed.united(QRect(QPoint(0, 0), QPoint(int(std::ceil(right)) + 2, height())));
    }
    // Updated only when a repaint is requested; doing it on the early return above would lose the
    // small steps.
    shownProgress_ = progress_;
    shownPosition_ = position_;
    scrubber_->update(changed);
}

// Must measure with the same size, weight and digit style that paintBar() draws with, or the
// repainted strip could cut the label.
double Progress::positionLabelRight(double seconds) const
{
    const theme::Tx label = theme::tx(data::fmtTime(seconds), kLabelSize, theme::Ts().w(700).tnum());
    return kLeftInset + label.widthIn(std::max(1.0, width() - kLeftInset - kRightInset));
}

QString Progress::positionText() const { return data::fmtTime(position_); }

QString Progress::durationText() const { return data::fmtTime(double(duration_)); }

void Progress::sync()
{
    // The full repaint below draws the current values, so they become the ones refresh() compares
    // with.
    shownProgress_ = progress_;
    shownPosition_ = position_;
    const std::optional<double> h = scrubber_->hover();
    const bool tip = h && !scrubber_->dragging();
    const double at = h.value_or(0.0);
    // With a duration of 200 s, hovering at 0.25 shows the time for 50 s a quarter of the way
    // along. Without a hover, or while dragging, the tip is off and the 0 is only a filler.
    tip_->update(data::fmtTime(at * double(duration_)), tip, true, at * width());
    scrubber_->update();
}

void Progress::paintBar(QPainter& painter, const QRectF& rect, std::optional<double> hover, bool dragging) const
{
    const double radius = now_playing_look::segRadius;
    const double w = rect.width();
    const double p = std::clamp(progress_, 0.0, 1.0);
    const QRectF filled(rect.left(), rect.top(), w * p, rect.height());
    theme::paintSquircleSpan(painter, rect, radius, now_playing_look::track, 0, w);
    theme::paintSquircleSpan(painter, rect, radius, now_playing_look::fill, 0, w * p);
    // The band marks the stretch from the fill to a pointer ahead of it; over the fill there is
    // only the marker.
    if (hover && !dragging && *hover > p)
        theme::paintSquircleSpan(painter, rect, radius, now_playing_look::hoverBand, w * p, w * *hover);
    if (dragging) {
        painter.save();
        // At either end half of the 2 px marker lies outside the bar, and the clip also keeps it
        // within the rounded corners.
        painter.setClipPath(theme::squirclePath(rect, radius));
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::accent);
        painter.drawRoundedRect(QRectF(rect.left() + w * p - 1, rect.top() + kMarkerInset, 2,
                                       std::max(0.0, rect.height() - 2 * kMarkerInset)),
                                now_playing_look::markerRadius, now_playing_look::markerRadius);
        painter.restore();
    } else if (hover) {
        theme::paintSquircleSpan(painter, rect, radius, now_playing_look::hoverMarker, w * *hover - 1, w * *hover + 1);
    }

    // The labels: white, then dark once more where the fill lies under them.
    const auto labels = [&](const QColor& color) {
        const theme::Tx position = theme::tx(positionText(), kLabelSize, theme::Ts().w(700).tnum().c(color));
        const theme::Tx duration = theme::tx(durationText(), kLabelSize, theme::Ts().w(700).tnum().c(color),
                                             theme::TxOptions(1, Qt::AlignRight));
        const double lh = position.lineHeight();
        const double y = rect.top() + (rect.height() - lh) / 2;
        // Both labels share this one box: the position starts at its left edge, the duration is
        // aligned to its right.
        const double inner = std::max(1.0, w - kLeftInset - kRightInset);
        position.paint(painter, QRectF(rect.left() + kLeftInset, y, inner, lh));
        duration.paint(painter, QRectF(rect.left() + kLeftInset, y, inner, lh));
    };
    labels(now_playing_look::label);
    if (p > 0) {
        painter.save();
        // Clipping the second pass to the fill lets a digit that straddles the edge change colour
        // partway. Intersecting keeps any clip already set on the painter.
        painter.setClipRect(filled, Qt::IntersectClip);
        labels(now_playing_look::labelOnFill);
        painter.restore();
    }
}

}  // namespace now_playing
