/*
 * Maps between a scroll fraction, a y in the box and a tick, and paints the result on two widgets.
 * Mouse events set the hover position and call the owner's seek function; the new fraction comes
 * back through setFraction(). The widget and its Overhang sibling each paint a fresh painter()
 * value, so a visible change has to go through refreshLayers() to reach both. The sibling belongs
 * to the parent widget, so the scrubber moves, shows, hides, reparents and deletes it itself.
 */
#include "pages/library/year_scrubber.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "pages/common/theme_page_tokens.h"
#include "pages/library/ticks_painter.h"

namespace library {

namespace {

// Draws the scrubber's painter moved so that the scrubber's box starts at
// the layer's right edge; the pointer passes through it.
class Overhang : public QWidget {
public:
    Overhang(YearScrubber* scrubber, QWidget* parent) : QWidget(parent), scrubber_(scrubber)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!scrubber_) return;
        QPainter p(this);
        // Puts the painter's x = 0 on the layer's right edge: only what is drawn at negative x
        // shows here, and the ticks fall outside.
        p.translate(width(), 0);
        scrubber_->painter().paint(p);
    }

private:
    // Becomes null if the scrubber goes first, which paintEvent checks.
    QPointer<YearScrubber> scrubber_;
};

// Fraction 0 stands on tick 3 and fraction 1 on tick 3 + 52 = 55, the last of the 56.
constexpr double kFirstTick = 3;
constexpr double kSpan = 52;

}  // namespace

YearScrubber::YearScrubber(double fraction, QStringList years, Seek onSeek, Label label, QWidget* parent)
    : QWidget(parent),
      fraction_(fraction),
      years_(std::move(years)),
      onSeek_(std::move(onSeek)),
      label_(std::move(label)),
      hover_(this, 0, [this] { refreshLayers(); })
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(int(VTicks::kWidth), int(std::ceil(VTicks::kHeight)));
    if (parent) overhang_ = new Overhang(this, parent);
    placeOverhang();
}

// The parent may already have deleted the layer; the QPointer is then null and the delete does
// nothing.
YearScrubber::~YearScrubber() { delete overhang_.data(); }

// For example, y = 293.58 is 30 pitches down, so (30 - 3) / 52 gives about 0.52. A y above tick 3
// gives 0.
double YearScrubber::_frac(double y) { return std::clamp((y / VTicks::kPitch - kFirstTick) / kSpan, 0.0, 1.0); }

int YearScrubber::cursorTickOf(double fraction) { return near(std::clamp(fraction, 0.0, 1.0) * kSpan + kFirstTick); }

void YearScrubber::setFraction(double fraction)
{
    if (fraction == fraction_) return;
    const int before = cursorTickOf(fraction_);
    fraction_ = fraction;
    // A tick covers about 1/52 of the scroll range, so most small scroll steps store the fraction
    // without a repaint.
    if (cursorTickOf(fraction_) != before) refreshLayers();
}

void YearScrubber::setYears(QStringList years)
{
    years_ = std::move(years);
    refreshLayers();
}

int YearScrubber::hoverTick() const
{
    // Inverts tickMiddle(). The clamp matters during a drag, when y can leave the box.
    return std::clamp(near((lastHoverY_ - VTicks::kTickHeight / 2) / VTicks::kPitch), 0, VTicks::kTicks - 1);
}

QString YearScrubber::hoverLabel() const
{
    if (hover_.value() <= 0 || !label_) return {};
    // Asks for the fraction at the tick's middle, not at the pointer, so the label holds still
    // while the pointer stays on one tick.
    return label_(_frac(VTicks::tickMiddle(hoverTick())));
}

VTicks YearScrubber::painter() const
{
    VTicks p;
    p.cursorTick = cursorTickOf(fraction_);
    p.hoverTick = hoverTick();
    p.hoverOpacity = hover_.value();
    p.hoverLabel = hoverLabel();
    p.color = theme::ruler::ink;
    p.years = years_;
    return p;
}

QSize YearScrubber::sizeHint() const { return {int(VTicks::kWidth), int(std::ceil(VTicks::kHeight))}; }

void YearScrubber::refreshLayers()
{
    update();
    if (overhang_) overhang_->update();
}

void YearScrubber::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    painter().paint(p);
}

void YearScrubber::setHoverY(std::optional<double> y)
{
    hoverY_ = y;
    // Kept after the pointer leaves, so the tick and label fade out where they were.
    if (y) lastHoverY_ = *y;
    hover_.animateTo(y ? 1.0 : 0.0, theme::ruler::hoverMs, motion::Curve::easeOutCubic());
    refreshLayers();
}

void YearScrubber::seek(double y)
{
    if (!onSeek_) return;
    // A copy keeps the callable alive if the handler destroys this widget; the mouse handlers
    // likewise call seek() last.
    auto call = onSeek_;
    call(_frac(y));
}

void YearScrubber::mouseMoveEvent(QMouseEvent* event)
{
    const double y = event->position().y();
    setHoverY(y);
    if (dragging_) seek(y);
}

void YearScrubber::mousePressEvent(QMouseEvent* event)
{
    // A press alone does not seek; the next move or the release does. Pressing another button ends
    // a drag.
    dragging_ = event->button() == Qt::LeftButton;
    event->accept();
}

void YearScrubber::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = dragging_ && event->button() == Qt::LeftButton;
    dragging_ = false;
    event->accept();
    if (tap) seek(event->position().y());
}

void YearScrubber::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHoverY(std::nullopt);
}

void YearScrubber::placeOverhang()
{
    if (!overhang_) return;
    // In the parent's coordinates, as the layer is a sibling of the scrubber.
    overhang_->setGeometry(x() - kOverhang, y(), kOverhang, height());
    overhang_->setVisible(isVisible());
    overhang_->raise();
}

void YearScrubber::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeOverhang();
}

void YearScrubber::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverhang();
}

void YearScrubber::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeOverhang();
}

void YearScrubber::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (overhang_) overhang_->hide();
}

bool YearScrubber::event(QEvent* event)
{
    // The layer goes with the scrubber when it moves to another parent.
    if (event->type() == QEvent::ParentChange) {
        if (!parentWidget()) {
            delete overhang_.data();
        } else if (!overhang_) {
            overhang_ = new Overhang(this, parentWidget());
        } else if (overhang_->parentWidget() != parentWidget()) {
            overhang_->setParent(parentWidget());
        }
        // Also needed after setParent(), which hides the layer in Qt.
        placeOverhang();
    }
    return QWidget::event(event);
}

}  // namespace library
