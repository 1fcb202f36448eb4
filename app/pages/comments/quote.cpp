/*
 * Lays out a quoted comment as a bar with at most kMaxLines lines of text beside it, the name in
 * bold. lines() does the wrapping and the ellipsis; heightFor() counts its lines and paint() draws
 * them, so both must be given the same width to agree. The bold part is tracked as a length in
 * UTF-16 units from the start of the shown text, reduced for later lines by what came before them.
 * Nothing is cached: the lines are worked out anew on each call.
 */
#include "pages/comments/quote.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <limits>

#include "pages/comments/theme_comments_tokens.h"
#include "ui/text.h"
#include "ui/text_fit.h"

namespace comments {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

QFont textFont(double size) { return theme::ts(size, theme::Ts().w(500)).font; }
QFont nameFont(double size) { return theme::ts(size, theme::Ts().w(700)).font; }

// A layout of the text with its first `bold` characters in the bold font.
void prepare(QTextLayout& layout, const QString& text, qsizetype bold, double size)
{
    layout.setText(text);
    layout.setFont(textFont(size));
    // A length of zero or less means no bold, which lets callers pass on a prefix that ended
    // before this text.
    if (bold > 0) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = int(std::min(bold, text.size()));
        range.format.setFont(nameFont(size));
        layout.setFormats({range});
    }
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

double singleLineWidth(const QString& text, qsizetype bold, double size)
{
    QTextLayout layout;
    prepare(layout, text, bold, size);
    // Replaces the wrapping set by prepare(), so that with the huge line width below the whole
    // text is measured as one line.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(std::numeric_limits<int>::max() / 2);
    const double width = line.isValid() ? line.naturalTextWidth() : 0;
    layout.endLayout();
    return width;
}

}  // namespace

Quote::Quote(CommentQuote quote, double fontSize) : quote_(std::move(quote)), fontSize_(fontSize)
{
    // Line breaks of the quoted text read as blanks in its two lines.
    quote_.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString Quote::shownText() const
{
    if (quote_.name.isEmpty()) return quote_.text;
    return QStringLiteral("@") + quote_.name + QStringLiteral("\uFF1A") + quote_.text;
}

// The 2 counts the "@" and the colon that shownText() puts around the name: "Ann" gives 5.
qsizetype Quote::prefixLength() const { return quote_.name.isEmpty() ? 0 : quote_.name.size() + 2; }

double Quote::textWidth(double width) const { return std::max(1.0, width - kBarWidth - kGap); }

double Quote::lineHeight() const { return QFontMetricsF(textFont(fontSize_)).lineSpacing(); }

QStringList Quote::lines(double width) const
{
    const double w = textWidth(width);
    // Bold letters take more room than the text font's: the cut holds for the name too.
    const QString text = theme::boxCut(shownText(), textFont(fontSize_), w, kMaxLines);
    const qsizetype bold = prefixLength();
    QTextLayout layout;
    prepare(layout, text, bold, fontSize_);
    layout.beginLayout();
    QStringList result;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(w);
        if (result.size() + 1 < kMaxLines) {
            result << text.mid(line.textStart(), line.textLength());
            continue;
        }
        // The last line takes the rest, shortened until it fits with the ellipsis.
        const QString rest = text.mid(line.textStart());
        const qsizetype start = line.textStart();
        // bold - start is what remains of the prefix on this line: 40 - 30 leaves 10 bold
        // characters, while 5 - 12 is negative and leaves none.
        if (singleLineWidth(rest, bold - start, fontSize_) <= w) {
            result << rest;
            break;
        }
        // Binary search for the longest start that fits with the ellipsis. mid rounds up so that
        // low = mid still moves on when the two are one apart. With 10 characters of which 6 fit,
        // low and high go 0,10 then 5,10 then 5,7 then 6,7 then 6,6. If nothing fits, low stays 0
        // and the ellipsis stands alone.
        qsizetype low = 0;
        qsizetype high = rest.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (singleLineWidth(rest.left(mid) + kEllipsis, bold - start, fontSize_) <= w)
                low = mid;
            else
                high = mid - 1;
        }
        // Never split a surrogate pair.
        if (low > 0 && rest.at(low - 1).isHighSurrogate()) --low;
        // Blanks before the cut are dropped, so the ellipsis follows a visible character.
        QString kept = rest.left(low);
        while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
        result << kept + kEllipsis;
        break;
    }
    layout.endLayout();
    // Returns at least one line, so heightFor() keeps room for a line even without text.
    if (result.isEmpty()) result << QString();
    return result;
}

double Quote::heightFor(double width) const { return 2 * kPad + lineHeight() * double(lines(width).size()); }

void Quote::paint(QPainter& painter, const QRectF& box) const
{
    if (box.width() < 1 || box.height() < 1) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::comments::quoteBar);
    painter.drawRoundedRect(QRectF(box.left(), box.top(), kBarWidth, box.height()), theme::comments::quoteBarRadius,
                            theme::comments::quoteBarRadius);

    const QStringList shown = lines(box.width());
    const double left = box.left() + kBarWidth + kGap;
    const double step = lineHeight();
    // Which characters of each line still belong to the bold prefix.
    qsizetype boldLeft = prefixLength();
    double top = box.top() + kPad;
    for (const QString& text : shown) {
        QTextLayout layout;
        prepare(layout, text, 0, fontSize_);
        QList<QTextLayout::FormatRange> formats;
        QTextLayout::FormatRange body;
        body.start = 0;
        body.length = int(text.size());
        body.format.setForeground(theme::comments::quoteText);
        formats << body;
        if (boldLeft > 0) {
            QTextLayout::FormatRange name;
            name.start = 0;
            name.length = int(std::min(boldLeft, text.size()));
            name.format.setFont(nameFont(fontSize_));
            name.format.setForeground(theme::comments::quoteName);
            // Listed after the body range, so its font and colour hold where the two overlap.
            formats << name;
            // A prefix of 12 on a first line of 10 characters leaves 2 for the next; at zero or
            // below, later lines get no bold.
            boldLeft -= text.size();
        }
        layout.setFormats(formats);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(std::numeric_limits<int>::max() / 2);
            // A line with bold letters can differ in height from step, so it is centred within the
            // step to keep the spacing even.
            line.setPosition(QPointF(0, (step - line.height()) / 2));
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(left, top));
        top += step;
    }
    painter.restore();
}

}  // namespace comments
