/*
 * A delay timer, a fade and a ticker drive this widget together. Turning needs both shown_ and a
 * visible widget, so the timeout and showEvent each try to start it, and hiding stops it. A tick
 * only requests a repaint; paintEvent takes the angle from the clock, so late ticks do not slow
 * the rotation.
 */
#include "ui/spinner.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/theme_tokens.h"

Spinner::Spinner(double size, int delayMs, QWidget* parent) : QWidget(parent), size_(size), opacity_(this, 0.0)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    show_.setSingleShot(true);
    connect(&show_, &QTimer::timeout, this, [this] {
        shown_ = true;
        opacity_.animateTo(1.0, theme::spinner::fadeMs, motion::Curve::linear());
        if (isVisible()) startTurning();
    });
    show_.start(std::max(0, delayMs));
}

// The tick callback captures this, so it must be removed before the object goes.
Spinner::~Spinner() { stopTurning(); }

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

double Spinner::angle() const
{
    const qint64 now = motion::clock().nowMs();
    constexpr int turn = theme::spinner::turnMs;
    // The second modulo keeps negative times in range: if a turn took 1000 ms, -250 would become
    // 750, which is 270 degrees.
    return double(((now % turn) + turn) % turn) * 360.0 / turn;
}

void Spinner::startTurning()
{
    // A second listen would overwrite the first id, and that listener could no longer be removed.
    if (turnId_) return;
    ticker_ = motion::Ticker::of(this);
    turnId_ = ticker_->listen([this](qint64) { update(); });
}

void Spinner::stopTurning()
{
    if (turnId_ && ticker_) ticker_->unlisten(turnId_);
    turnId_ = 0;
}

void Spinner::showEvent(QShowEvent*)
{
    if (shown_) startTurning();
}

void Spinner::hideEvent(QHideEvent*) { stopTurning(); }

const QPixmap& Spinner::arc()
{
    // The arc itself never changes; only its rotation does.
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::ceil(size_ * ratio));
    // The ratio is compared as well as the side, since rounding up can give two ratios the same
    // side.
    if (arc_.isNull() || arc_.width() != side || arc_.devicePixelRatio() != ratio) {
        arc_ = QPixmap(side, side);
        arc_.setDevicePixelRatio(ratio);
        arc_.fill(theme::colors::clear);
        QPainter p(&arc_);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(theme::spinner::arc, kStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Half the stroke lies outside the path, so a 2.5 stroke needs an inset of 1.25 to stay
        // within the pixmap.
        const double inset = kStroke / 2;
        const QRectF box(inset, inset, size_ - 2 * inset, size_ - 2 * inset);
        // From angle 0 (three o'clock) clockwise through 252 degrees.
        QPainterPath path;
        path.arcMoveTo(box, 0);
        path.arcTo(box, 0, -252);
        p.drawPath(path);
    }
    return arc_;
}

void Spinner::paintEvent(QPaintEvent*)
{
    if (!shown_ || opacity_.value() <= 0 || width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity_.value());
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(angle());
    painter.drawPixmap(QPointF(-size_ / 2, -size_ / 2), arc());
}
