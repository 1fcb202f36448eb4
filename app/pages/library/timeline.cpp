/*
 * Shows the album timeline as a ruler and turns a click on it into the index of the nearest album.
 * Pointer x goes from widget px to ruler px (divided by the scale, less the inset) and then to an
 * album position through unit(); painting goes the other way. Each paint fills a fresh
 * TicksPainter from the animated cursor and hover. Resting ticks and labels come from two kept
 * pictures, remade when their size or key changes, so an animation frame draws just the marks near
 * the cursor or under the hover anew.
 */
#include "pages/library/timeline.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "pages/library/pixel_pool.h"
#include "ui/device_pixels.h"
#include "ui/theme.h"

namespace library {

Timeline::Timeline(QList<double> positions, double maximum, int current, Pick onPick, Label label,
                   QList<TimelineTick> ticks, QWidget* parent)
    : QWidget(parent),
      positions_(std::move(positions)),
      maximum_(maximum),
      current_(current),
      onPick_(std::move(onPick)),
      label_(std::move(label)),
      ticks_(std::move(ticks)),
      cursor_(this, 0),
      hover_(this, 0)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(TicksPainter::kHeight));
    cursor_.set(currentPosition());
}

void Timeline::setAlbums(QList<double> positions, double maximum, int current, QList<TimelineTick> ticks)
{
    positions_ = std::move(positions);
    maximum_ = maximum;
    current_ = current;
    ticks_ = std::move(ticks);
    // cursor_ holds an album position, not pixels; painter() multiplies it by unit(), so a resize
    // moves the cursor without a new animation.
    cursor_.animateTo(currentPosition(), theme::ruler::cursorMs, motion::Curve::easeOutCubic());
    update();
}

// A linear scan, so the positions need no order. On a tie the earlier index stays, and an empty
// list gives -1.
int Timeline::nearest(const QList<double>& positions, double x)
{
    int best = -1;
    for (int i = 0; i < positions.size(); ++i)
        if (best < 0 || std::abs(positions[i] - x) < std::abs(positions[best] - x)) best = i;
    return best;
}

// An index outside the list gives position 0.
double Timeline::currentPosition() const { return positions_.value(current_, 0); }

void Timeline::setScale(double scale)
{
    // Widths and pointer positions are divided by the scale, so zero and negative scales are
    // refused.
    if (scale <= 0 || scale == scale_) return;
    scale_ = scale;
    setFixedHeight(int(std::lround(TicksPainter::kHeight * scale_)));
    update();
}

double Timeline::rulerWidth() const { return std::max(0.0, width() / scale_ - 2 * kInset); }

double Timeline::unit() const
{
    if (maximum_ <= 0) return 0;
    // The track leaves out one tick's width so that a tick at the maximum still fits: a ruler of
    // 203 and a maximum of 50 give 4 px per position.
    return std::max(0.0, rulerWidth() - TicksPainter::kTickWidth) / maximum_;
}

double Timeline::positionAt(double x) const
{
    const double u = unit();
    return u > 0 ? x / u : 0;
}

int Timeline::hoverTick() const
{
    // Uses the last pointer x, which is kept after the pointer leaves, so that the tick and its
    // label fade out in place.
    return std::clamp(near(lastHoverX_ / TicksPainter::kPitch), 0, TicksPainter::lastTick(rulerWidth()));
}

QString Timeline::hoverLabel() const
{
    if (hover_.value() <= 0 || !label_) return {};
    // Looked up from the tick's place, not the pointer's, so the label holds still while the
    // pointer stays nearest to one tick.
    const int index = nearest(positions_, positionAt(hoverTick() * TicksPainter::kPitch));
    return index < 0 ? QString() : label_(index);
}

TicksPainter Timeline::painter() const
{
    TicksPainter p;
    p.cursorX = cursor_.value() * unit();
    p.maximum = maximum_;
    p.hoverOpacity = hover_.value();
    p.hoverTick = hoverTick();
    p.hoverLabel = hoverLabel();
    p.ticks = ticks_;
    p.color = theme::ruler::ink;
    return p;
}

QSize Timeline::sizeHint() const { return {2 * kInset + 200, int(TicksPainter::kHeight)}; }

void Timeline::paintEvent(QPaintEvent*)
{
    if (rulerWidth() < TicksPainter::kTickWidth) return;
    QPainter p(this);
    // Scaling comes before the inset, so kInset is in virtual px here as it is in the mouse
    // handlers.
    p.scale(scale_, scale_);
    p.translate(kInset, 0);
    const TicksPainter ticks = painter();
    paintRestingTicks(p, ticks, rulerWidth());
    // Leaves out just the ticks copied above, as both calls ask atRest of the same painter and
    // width.
    ticks.paintMarks(p, rulerWidth(), true);
    paintLabels(p, ticks, rulerWidth());
}

void Timeline::paintRestingTicks(QPainter& p, const TicksPainter& ticks, double width)
{
    constexpr double kRoom = 2;
    const double gap = (TicksPainter::kPitch - TicksPainter::kTickWidth) / 2;
    const double top = TicksPainter::kBaseline - TicksPainter::kRestHeight - kRoom;
    const QRectF band(-gap, top, width + 2 * gap, TicksPainter::kRestHeight + 2 * kRoom);
    p.save();
    const QRectF real = p.transform().mapRect(band);
    p.resetTransform();
    const double ratio = device_pixels::ratioOf(p);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    if (pixels.isEmpty()) {
        p.restore();
        return;
    }
    // The cursor and the hover are not in the key, so the picture is reused while they animate.
    RestKey key{width, scale_, ratio, ticks.color};
    if (rest_.isNull() || rest_.size() != pixels || !(restKey_ == key)) {
        rest_ = QPixmap(pixels);
        rest_.setDevicePixelRatio(ratio);
        rest_.fill(theme::colors::clear);
        QPainter q(&rest_);
        q.scale(scale_, scale_);
        q.translate(-band.topLeft());
        ticks.paintRestingTicks(q, width);
        q.end();
        restKey_ = key;
    }
    const QPointF origin = device_pixels::onPixels(real.topLeft(), ratio);
    // Runs of resting ticks, cut in the middle of the gaps around them.
    const auto pixelAt = [&](double x) {
        return std::clamp(int(std::lround((x - band.left()) * scale_ * ratio)), 0, pixels.width());
    };
    const int last = TicksPainter::lastTick(width);
    for (int i = 0; i <= last;) {
        if (!ticks.atRest(i, width)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < last && ticks.atRest(j + 1, width)) ++j;
        // The cuts reach 4.25 px past the run on each side: ticks 2 to 4 give 18.75 to 53.25,
        // which is also where a cut before tick 5 falls.
        const int from = pixelAt(TicksPainter::kPitch * i - gap);
        const int to = pixelAt(TicksPainter::kPitch * j + TicksPainter::kTickWidth + gap);
        if (to > from) {
            // The source is in the picture's own pixels and the target in logical px, hence the
            // division by the ratio.
            const QRectF source(from, 0, to - from, pixels.height());
            p.drawPixmap(QRectF(origin + QPointF(from / ratio, 0), source.size() / ratio), rest_, source);
        }
        i = j + 1;
    }
    p.restore();
}

void Timeline::paintLabels(QPainter& p, const TicksPainter& ticks, double width)
{
    // The labels' band, with room for glyphs reaching past their line and
    // past the ruler's ends.
    constexpr double kRoom = 6;
    const double top = TicksPainter::kLabelTop - TicksPainter::kLineHeight / 2;
    const QRectF band(-kRoom, top, width + 2 * kRoom, TicksPainter::kHeight - top);
    p.save();
    const QRectF real = p.transform().mapRect(band);
    p.resetTransform();
    const double ratio = device_pixels::ratioOf(p);
    const QSize pixels(int(std::ceil(real.width() * ratio)), int(std::ceil(real.height() * ratio)));
    LabelsKey key{ticks.ticks,
                  ticks.maximum,
                  width,
                  scale_,
                  ratio,
                  ticks.color,
                  TicksPainter::labelFont(true),
                  TicksPainter::labelFont(false)};
    if (pixels.isEmpty()) {
        p.restore();
        return;
    }
    if (labels_.isNull() || labels_.size() != pixels || !(labelsKey_ == key)) {
        // Made anew whenever the album under the pointer changes its year: the
        // old picture's pixels serve the new one.
        labels_ = QImage();
        labels_ = pooledPicture(pixels);
        // The labels are left out of this paint; labels_ stays null, so the next one tries again.
        if (labels_.isNull()) {
            p.restore();
            return;
        }
        labels_.setDevicePixelRatio(ratio);
        labels_.fill(theme::colors::clear);
        QPainter q(&labels_);
        q.scale(scale_, scale_);
        q.translate(-band.topLeft());
        ticks.paintLabels(q, width);
        q.end();
        labelsKey_ = std::move(key);
    }
    p.drawImage(device_pixels::onPixels(real.topLeft(), ratio), labels_);
    p.restore();
}

void Timeline::setHoverX(std::optional<double> x)
{
    hoverX_ = x;
    if (x) lastHoverX_ = *x;
    hover_.animateTo(x ? 1.0 : 0.0, theme::ruler::hoverMs, motion::Curve::easeOutCubic());
    update();
}

void Timeline::mouseMoveEvent(QMouseEvent* event) { setHoverX(event->position().x() / scale_ - kInset); }

void Timeline::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void Timeline::mouseReleaseEvent(QMouseEvent* event)
{
    // The press must have been the left button too, and a release outside the widget cancels the
    // pick.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!tap || !onPick_) return;
    const int index = nearest(positions_, positionAt(event->position().x() / scale_ - kInset));
    if (index < 0) return;
    // Calling a copy keeps the callable alive even if the pick replaces or deletes this widget.
    auto pick = onPick_;
    pick(index);
}

void Timeline::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHoverX(std::nullopt);
}

}  // namespace library
