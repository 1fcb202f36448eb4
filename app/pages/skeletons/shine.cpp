#include "pages/skeletons/shine.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "pages/skeletons/theme_skeleton_tokens.h"
#include "ui/motion.h"

namespace skeleton {

ShineController::ShineController(QWidget* owner) : QObject(owner), owner_(owner)
{
    owner->installEventFilter(this);
    if (owner->isVisible()) start();
}

ShineController::~ShineController() { stop(); }

double ShineController::value() const
{
    constexpr qint64 period = theme::skeleton::sweepMs;
    return double(((elapsedMs_ % period) + period) % period) / period;
}

bool ShineController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_) {
        switch (event->type()) {
            case QEvent::Show: start(); break;
            case QEvent::Hide: stop(); break;
            case QEvent::ParentChange:
                // Another window has another ticker.
                if (running()) {
                    stop();
                    if (owner_->isVisible()) start();
                }
                break;
            default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ShineController::start()
{
    if (running() || !owner_) return;
    // Resumes where it stopped.
    originMs_ = motion::clock().nowMs() - elapsedMs_;
    ticker_ = motion::Ticker::of(owner_);
    listenId_ = ticker_->listen([this](qint64 now) {
        elapsedMs_ = now - originMs_;
        emit changed();
    });
}

void ShineController::stop()
{
    if (listenId_ && ticker_) ticker_->unlisten(listenId_);
    listenId_ = 0;
}

Slide Slide::at(double value) { return {1.4 * motion::Curve::easeInOut()(value) - 0.7}; }

QTransform Slide::transform(const QRectF& bounds) const { return QTransform::fromTranslate(shift * bounds.width(), 0); }

Shine::Shine(ChildPainter child, ShineController* follow, QWidget* parent)
    : QWidget(parent), child_(std::move(child)), controller_(follow ? follow : new ShineController(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(controller_, &ShineController::changed, this, qOverload<>(&QWidget::update));
}

Slide Shine::slide() const { return Slide::at(controller_ ? controller_->value() : 0.0); }

void Shine::rebuild()
{
    dropBones();
    update();
}

void Shine::resizeEvent(QResizeEvent*) { dropBones(); }

void Shine::dropBones()
{
    bones_ = {};
    cover_ = {};
    bonesReach_ = 0;
}

void Shine::paintEvent(QPaintEvent* event)
{
    if (width() < 1 || height() < 1) return;
    // Only what is painted anew, the part in view: a page's bones may run
    // far below the window, and the band is made for every frame.
    const QRect area = event->rect() & rect();
    if (area.isEmpty()) return;
    const qreal ratio = devicePixelRatioF();
    const int pixelWidth = int(std::ceil(width() * ratio));
    // The bones reach down as far as a paint has needed, grown by halves at
    // least so a view scrolled down step by step does not paint them anew on
    // every step.
    if (bones_.isNull() || bones_.image().width() != pixelWidth || bones_.image().devicePixelRatio() != ratio ||
        bonesReach_ <= area.bottom()) {
        bonesReach_ = std::min(height(), std::max(area.bottom() + 1, bonesReach_ + bonesReach_ / 2));
        paintBones(QSize(pixelWidth, int(std::ceil(bonesReach_ * ratio))), ratio);
    }

    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), bones_.image());
    // The band, cut to where the bones are and laid over them: it lights the
    // bones and never the space between them.
    const QRectF bounds(rect());
    const QSize bandPixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
    if (!band_.holds(bandPixels, ratio)) band_ = kept_layers::borrow(bandPixels, ratio);
    band_.image().fill(theme::colors::clear);
    {
        QPainter band(&band_.image());
        band.setRenderHints(painter.renderHints());
        band.translate(-area.topLeft());
        band.drawImage(QPointF(0, 0), cover_.image());
        QLinearGradient ramp(bounds.left(), 0, bounds.right(), 0);
        ramp.setColorAt(0.0, theme::skeleton::shineEdge);
        ramp.setColorAt(0.4, theme::skeleton::shineEdge);
        ramp.setColorAt(0.5, theme::skeleton::shine);
        ramp.setColorAt(0.6, theme::skeleton::shineEdge);
        ramp.setColorAt(1.0, theme::skeleton::shineEdge);
        QBrush brush(ramp);
        brush.setTransform(slide().transform(bounds));
        band.setCompositionMode(QPainter::CompositionMode_SourceIn);
        band.fillRect(QRectF(area), brush);
    }
    painter.drawImage(area.topLeft(), band_.image());
}

void Shine::paintBones(const QSize& pixels, qreal ratio)
{
    // The old bones go back before the new ones are lent: a view scrolled
    // down may take the same memory again.
    bones_ = {};
    cover_ = {};
    bones_ = kept_layers::borrow(pixels, ratio);
    bones_.image().fill(theme::colors::clear);
    {
        QPainter bones(&bones_.image());
        bones.setRenderHint(QPainter::Antialiasing);
        if (child_) child_(bones, QSizeF(width(), bonesReach_));
    }
    // The bones' coverage: opaque wherever a bone is, however faint its fill
    // (the band laid "atop" faint white bones would not show otherwise),
    // soft only at their antialiased edges.
    cover_ = kept_layers::borrow(pixels, ratio, QImage::Format_Alpha8);
    const int faintest = std::max(1, theme::skeleton::card.alpha());
    std::array<uchar, 256> maskOf{};
    for (int alpha = 0; alpha < 256; ++alpha) maskOf[alpha] = uchar(std::min(255, alpha * 255 / faintest));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(bones_.image().constScanLine(y));
        uchar* to = cover_.image().scanLine(y);
        for (int x = 0; x < pixels.width(); ++x) to[x] = maskOf[qAlpha(from[x])];
    }
}

}  // namespace skeleton
