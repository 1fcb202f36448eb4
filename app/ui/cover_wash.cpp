/*
 * Fills the widget's width with a vertical gradient built from the tone's palette at each paint,
 * so a palette change needs only the repaint connected in init(). The two constructors differ only
 * in how the tone is created.
 */
#include "ui/cover_wash.h"

#include <QLinearGradient>
#include <QPainter>

#include "covers/cover_tone.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"

namespace cover_wash {

QLinearGradient gradient(const CoverPalette& palette, double height)
{
    QLinearGradient g(0, 0, 0, height);
    QColor middle = palette.deep;
    middle.setAlphaF(theme::cover_wash::middleAlpha);
    g.setColorAt(0, palette.deep);
    g.setColorAt(0.45, middle);
    g.setColorAt(1, theme::cover_wash::fadeTo);
    return g;
}

}  // namespace cover_wash

CoverWash::CoverWash(QString url, double height, QWidget* parent)
    : QWidget(parent), height_(height), tone_(new CoverTone(std::move(url), this))
{
    init();
}

CoverWash::CoverWash(QString url, double height, CoverColors& colors, QWidget* parent)
    : QWidget(parent), height_(height), tone_(new CoverTone(std::move(url), colors, this))
{
    init();
}

void CoverWash::init()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tone_, &CoverTone::paletteChanged, this, qOverload<>(&QWidget::update));
}

void CoverWash::setUrl(const QString& url) { tone_->setUrl(url); }

void CoverWash::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    // The gradient spans height_, not the widget's own height, so a shorter widget cuts it off
    // instead of squeezing it: at 640, the 0.45 stop stays at 288 px even if only 300 px are
    // visible.
    painter.fillRect(QRectF(0, 0, width(), height_), cover_wash::gradient(tone_->palette(), height_));
}
