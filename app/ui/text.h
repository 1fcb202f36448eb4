#pragma once

// Painted text in a theme style: a maximum line count with an ellipsis on the
// last line, soft wrapping only when more than one line is allowed, and
// tabular digits drawn in cells of equal width (Qt has no font features).

#include <QGlyphRun>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <optional>

#include "ui/laid_text_cache.h"
#include "ui/theme.h"

namespace theme {

struct TxOptions {
    TxOptions() = default;
    // lines: the maximum line count; none: unlimited, wrapping freely and never cut.
    TxOptions(std::optional<int> lines, Qt::Alignment align = Qt::AlignLeft) : lines(lines), align(align) {}

    std::optional<int> lines = 1;
    Qt::Alignment align = Qt::AlignLeft;
};

// A text view: outside text is always plain.
class Tx {
public:
    Tx(QString text, TextStyle style, TxOptions options = {});

    const QString& text() const { return text_; }
    const TextStyle& style() const { return style_; }
    const TxOptions& options() const { return options_; }

    // The lines as shown in a box of the width (the last one elided when cut).
    QStringList lines(double width) const;
    // The size the text takes at that width (width: the widest line).
    QSizeF sizeFor(double width) const;
    // The height the text takes at that width. One longer than all its lines
    // can show takes them all: that is known without measuring it.
    double heightFor(double width) const;
    // The width the text takes in a box of at most that width: its natural
    // width when it fits, else the box's. Only what the box shows is measured.
    double widthIn(double most) const;
    // The height of one line.
    double lineHeight() const;
    void paint(QPainter& painter, const QRectF& box) const;

private:
    // The lines at the width, laid out once for every view of the same text.
    LaidText laid(double width) const;
    // Breaks the whole text into lines: laid() hands it only what the box shows.
    QStringList breakLines(double width) const;
    // The width of one of its lines, measured once.
    double widthOf(const QString& line) const;
    void drawLine(QPainter& painter, const QString& line, QPointF baseline) const;

    QString text_;
    TextStyle style_;
    TxOptions options_;
};

// The design's text view: tx(text, size, {w, c, f, tnum, h}, {lines, align}).
Tx tx(const QString& text, double size, const Ts& style = {}, const TxOptions& options = {});

// Width of one digit cell of the font: its widest digit.
double digitCell(const QFont& font);
// The width of the text with every digit in a cell.
double tabularWidth(const QFont& font, const QString& text);
// Draws the text from the baseline's left point with every digit centred in a cell.
void drawTabular(QPainter& painter, QPointF baselineLeft, const QFont& font, const QString& text);

// The glyphs of one line of text in the font, placed where
// QPainter::drawText(baselineLeft, text) with that font draws them (in a
// painter of that layout direction): shaped once, they are drawn again with
// drawGlyphRuns, in the painter's pen.
QList<QGlyphRun> glyphRunsAt(const QFont& font, const QString& text, QPointF baselineLeft,
                             Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);
void drawGlyphRuns(QPainter& painter, const QList<QGlyphRun>& runs);

}  // namespace theme
