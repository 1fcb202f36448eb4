/*
 * Paints a title followed by dots whose opacity depends only on the time since construction. While
 * the widget is shown, a ticker asks for a repaint on each tick, and each paint works out the
 * phase anew, so missed ticks don't slow the cycle. Hiding or destroying the widget ends the
 * listening.
 */
#include "pages/library/scanning_title.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "pages/library/theme_library_tokens.h"
#include "ui/motion.h"

namespace library {

namespace {

const QString kDot = QStringLiteral(".");

}  // namespace

ScanningTitle::ScanningTitle(QString text, QWidget* parent)
    : QWidget(parent),
      text_(std::move(text)),
      shown_(trimmed(text_)),
      style_(theme::ts(kSize, theme::Ts().w(kWeight).f(theme::F::wide).c(theme::scanning_title::text))),
      startMs_(motion::clock().nowMs())
{
    setObjectName(QStringLiteral("scanning_title"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

ScanningTitle::~ScanningTitle() { stop(); }

QString ScanningTitle::trimmed(const QString& text)
{
    // Anchored at the end, so only the final run goes: "a.b..." becomes "a.b".
    static const QRegularExpression trailing(QStringLiteral("[…\\.]+$"));
    QString shown = text;
    shown.remove(trailing);
    return shown;
}

double ScanningTitle::dotOpacity(int k, double t)
{
    // The dots start at 0.2, 0.42 and 0.64 of the round and take 0.12 to appear, so the last is
    // full at 0.76. All fade together from 0.9; at 0.95 each is at 0.5.
    const double begin = 0.2 + 0.22 * k;
    double opacity = 1;
    if (t < begin)
        opacity = 0;
    else if (t < begin + 0.12)
        opacity = (t - begin) / 0.12;
    else if (t >= 0.9)
        opacity = (1 - t) / 0.1;
    return std::clamp(opacity, 0.0, 1.0);
}

double ScanningTitle::phase() const
{
    constexpr qint64 round = theme::scanning_title::dotsMs;
    const qint64 elapsed = motion::clock().nowMs() - startMs_;
    // The second remainder keeps the phase in 0..1 if the clock reads earlier than the start: in a
    // 1200 ms round, -300 becomes 900, or 0.75.
    return double(((elapsed % round) + round) % round) / double(round);
}

QSize ScanningTitle::sizeHint() const
{
    const QFontMetricsF metrics(style_.font);
    // Counts all the dots, visible or not, so the size stays constant through the cycle.
    const double width = metrics.horizontalAdvance(shown_) + kDots * metrics.horizontalAdvance(kDot);
    return {int(std::ceil(width)), int(std::ceil(metrics.height()))};
}

void ScanningTitle::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(style_.font);
    painter.setPen(style_.color);
    const QFontMetricsF metrics(style_.font);
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.drawText(QPointF(0, baseline), shown_);
    double x = metrics.horizontalAdvance(shown_);
    const double t = phase();
    for (int k = 0; k < kDots; ++k) {
        painter.setOpacity(dotOpacity(k, t));
        painter.drawText(QPointF(x, baseline), kDot);
        x += metrics.horizontalAdvance(kDot);
    }
}

void ScanningTitle::showEvent(QShowEvent*)
{
    // A second listener would overwrite the first one's id, which could then not be removed.
    if (listenId_) return;
    ticker_ = motion::Ticker::of(this);
    listenId_ = ticker_->listen([this](qint64) { update(); });
}

void ScanningTitle::hideEvent(QHideEvent*) { stop(); }

void ScanningTitle::stop()
{
    // The ticker may be gone before this widget. Clearing the id makes a second call, as from the
    // destructor after a hide, do nothing.
    if (listenId_ && ticker_) ticker_->unlisten(listenId_);
    listenId_ = 0;
}

}  // namespace library
