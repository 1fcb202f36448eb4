#include "pages/now_playing/lyric_text.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>

#include "pages/now_playing/theme_lyrics_tokens.h"

namespace now_playing {

QFont LyricStyle::font() const { return theme::ts(size, theme::Ts().w(weight).f(role)).font; }

LyricStyle mainStyle() { return {40, 900, theme::F::wide, 1.1, theme::lyrics::mainText}; }

LyricStyle translationStyle() { return {18, 700, theme::F::body, 1.3, theme::lyrics::translation}; }

LyricText::LyricText(const QString& text, const LyricStyle& style) : color_(style.color)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFont font = style.font();
    layout_ = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);

    // Every line gets the style's line step, its glyphs centred in it the
    // way the theme's text views place them.
    const QFontMetricsF metrics(font);
    const double step = style.lineStep();
    const double inset = (step - metrics.height()) / 2;
    double top = 0;
    layout_->beginLayout();
    while (true) {
        QTextLine line = layout_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(kColumnWidth);
        line.setPosition(QPointF(0, top + inset + metrics.ascent() - line.ascent()));
        width_ = std::max(width_, line.naturalTextWidth());
        top += step;
    }
    layout_->endLayout();
    height_ = top;
}

void LyricText::draw(QPainter& painter, QPointF topLeft) const
{
    painter.setPen(color_);
    layout_->draw(&painter, topLeft);
}

}  // namespace now_playing
