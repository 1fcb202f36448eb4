#include "ui/text.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace theme {

Tx::Tx(QString text, TextStyle style, TxOptions options)
    : text_(std::move(text)), style_(std::move(style)), options_(options)
{}

Tx tx(const QString& text, double size, const Ts& style, const TxOptions& options)
{
    return Tx(text, ts(size, style), options);
}

double Tx::lineHeight() const
{
    if (style_.height) return style_.size * *style_.height;
    return QFontMetricsF(style_.font).lineSpacing();
}

QStringList Tx::lines(double width) const
{
    width = std::max(width, 1.0);
    const QFontMetricsF metrics(style_.font);
    const auto measure = [&](const QString& s) {
        return style_.tnum ? tabularWidth(style_.font, s) : metrics.horizontalAdvance(s);
    };
    QString text = text_;
    if (options_.lines && *options_.lines <= 1) {
        // One line: no wrapping, line breaks shown as blanks.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (measure(text) <= width) return {text};
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    }
    QTextLayout layout(text, style_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList result;
    const int limit = options_.lines.value_or(std::numeric_limits<int>::max());
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (int(result.size()) + 1 == limit) {
            // The last allowed line takes the rest, cut with an ellipsis.
            QString rest = text.mid(line.textStart());
            const bool more = layout.createLine().isValid();
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (more || measure(rest) > width) rest = metrics.elidedText(rest, Qt::ElideRight, width);
            result << rest;
            break;
        }
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (result.isEmpty()) result << QString();
    return result;
}

QSizeF Tx::sizeFor(double width) const
{
    const QStringList shown = lines(width);
    const QFontMetricsF metrics(style_.font);
    double widest = 0;
    for (const QString& line : shown)
        widest = std::max(widest, style_.tnum ? tabularWidth(style_.font, line) : metrics.horizontalAdvance(line));
    return {std::min(widest, std::max(width, 1.0)), lineHeight() * double(shown.size())};
}

void Tx::paint(QPainter& painter, const QRectF& box) const
{
    if (box.width() < 1 || box.height() < 1) return;
    const QFontMetricsF metrics(style_.font);
    const QStringList shown = lines(box.width());
    const double step = lineHeight();
    // Leading split evenly above and below the glyphs.
    const double inset = (step - metrics.height()) / 2;
    painter.save();
    painter.setFont(style_.font);
    painter.setPen(style_.color);
    double top = box.top();
    if (options_.align & Qt::AlignVCenter) top += (box.height() - step * double(shown.size())) / 2;
    if (options_.align & Qt::AlignBottom) top = box.bottom() - step * double(shown.size());
    for (const QString& line : shown) {
        const double width = style_.tnum ? tabularWidth(style_.font, line) : metrics.horizontalAdvance(line);
        double x = box.left();
        if (options_.align & Qt::AlignHCenter) x += (box.width() - width) / 2;
        if (options_.align & Qt::AlignRight) x = box.right() - width;
        const QPointF baseline(x, top + inset + metrics.ascent());
        if (style_.tnum)
            drawTabular(painter, baseline, style_.font, line);
        else
            painter.drawText(baseline, line);
        top += step;
    }
    painter.restore();
}

double digitCell(const QFont& font)
{
    const QFontMetricsF metrics(font);
    double cell = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d) cell = std::max(cell, metrics.horizontalAdvance(QChar(d)));
    return cell;
}

double tabularWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    double width = 0;
    QString run;
    for (QChar ch : text) {
        if (ch.isDigit() && ch.unicode() < 128) {
            width += metrics.horizontalAdvance(run) + cell;
            run.clear();
        } else {
            run += ch;
        }
    }
    return width + metrics.horizontalAdvance(run);
}

void drawTabular(QPainter& painter, QPointF baselineLeft, const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    painter.save();
    painter.setFont(font);
    double x = baselineLeft.x();
    QString run;
    const auto flush = [&] {
        if (run.isEmpty()) return;
        painter.drawText(QPointF(x, baselineLeft.y()), run);
        x += metrics.horizontalAdvance(run);
        run.clear();
    };
    for (QChar ch : text) {
        if (ch.isDigit() && ch.unicode() < 128) {
            flush();
            const double advance = metrics.horizontalAdvance(ch);
            painter.drawText(QPointF(x + (cell - advance) / 2, baselineLeft.y()), QString(ch));
            x += cell;
        } else {
            run += ch;
        }
    }
    flush();
    painter.restore();
}

}  // namespace theme
