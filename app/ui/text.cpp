/*
 * Lays out, measures and paints styled text within a maximum number of lines. A Tx shortens its
 * text when built; laid() then gives the lines for a width, from a shared cache or through
 * breakLines(), and sizes and painting both start from those lines, so they agree. Tabular text
 * takes a second route, where each ASCII digit fills a cell as wide as the font's widest digit.
 * Its measuring and its drawing must add up the same advances, or centred and right-aligned text
 * would shift.
 */
#include "ui/text.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/text_cut.h"
#include "ui/cjk_breaks.h"
#include "ui/elision_report.h"
#include "ui/text_fit.h"
#include "ui/text_limits.h"

namespace theme {

namespace {

// Where QPainter::drawText starts a text at x: on its grid of 1/64 px.
double textGrid(double x) { return double(int(x * 64)) / 64; }

// The most characters a text keeps. The line count is clamped before it is multiplied, so zero or
// negative counts as one line and a huge count can neither overflow nor pass kMaxFreeChars.
qsizetype shownChars(const TxOptions& options)
{
    if (!options.lines) return kMaxFreeChars;
    return std::clamp<qsizetype>(*options.lines, 1, kMaxFreeChars / kMaxLineChars) * kMaxLineChars;
}

}  // namespace

// Only the shortened text is stored, so text() and all measuring see that and not the full input.
Tx::Tx(QString text, TextStyle style, TxOptions options)
    : text_(text_cut::cut(text, shownChars(options))), style_(std::move(style)), options_(options)
{}

Tx tx(const QString& text, double size, const Ts& style, const TxOptions& options)
{
    return Tx(text, ts(size, style), options);
}

double Tx::lineHeight() const
{
    // The style's height is a factor of the size: 1.5 at size 12 gives 18. Without one the font's
    // own line spacing is used.
    if (style_.height) return style_.size * *style_.height;
    return QFontMetricsF(style_.font).lineSpacing();
}

QStringList Tx::lines(double width) const { return laid(width).lines; }

LaidText Tx::laid(double width) const
{
    width = std::max(width, 1.0);
    // 0 stands for unlimited in the cache key; a given count below 1 is treated as 1.
    const int most = options_.lines ? std::max(*options_.lines, 1) : 0;
    // The key holds what the line breaks depend on. Colour and alignment are left out, so views
    // that differ only in those share one layout.
    return laidText({text_, style_.font, style_.tnum, most, width}, [&] {
        // Only what the box can show is shaped.
        const QString shown = boxCut(text_, style_.font, width, options_.lines);
        countShaped(shown.size());
        // One line cut to the box is longer than the box: it is elided at once.
        if (most == 1 && shown != text_)
            return LaidText{
                {QFontMetricsF(style_.font)
                     .elidedText(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, width)}};
        // breakLines() works on text_, so a copy carries the shorter text and this object keeps
        // its own.
        Tx cut(*this);
        cut.text_ = shown;
        return LaidText{cut.breakLines(width)};
    });
}

double Tx::widthOf(const QString& line) const
{
    return lineWidth({.line = line, .font = style_.font, .tnum = style_.tnum}, [&] {
        // Must measure the way paint() draws, or tabular lines would be misplaced when centred or
        // right-aligned.
        return style_.tnum ? tabularWidth(style_.font, line) : QFontMetricsF(style_.font).horizontalAdvance(line);
    });
}

QStringList Tx::breakLines(double width) const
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
    // QTextLayout breaks lines only at the Unicode line separator; a plain
    // line break would vanish and join the words around it.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The separator replaced each line break one for one, so positions reported by the layout are
    // also valid indexes into text.
    QTextLayout layout(text, style_.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList result;
    const int limit = options_.lines.value_or(std::numeric_limits<int>::max());
    // The balanced width only decides where lines break; the last allowed line is still measured
    // against the full width.
    const double breakWidth = cjk_breaks::balancedWidth(text, style_.font, width, limit);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(breakWidth);
        // With a limit of 3 this holds once result has 2 lines, so the line just created is the
        // third and last.
        if (int(result.size()) + 1 == limit) {
            // The last allowed line takes the rest, cut with an ellipsis.
            QString rest = text.mid(line.textStart());
            // This extra line is made only to learn whether text remains. If the breaks were
            // narrower than the box, the rest may still fit it, and elidedText() then returns it
            // unchanged.
            const bool more = layout.createLine().isValid();
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            if (more || measure(rest) > width) rest = metrics.elidedText(rest, Qt::ElideRight, width);
            result << rest;
            break;
        }
        // Trimming drops the blanks left at a break, which would otherwise count in the line's
        // width and shift it when centred.
        result << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // There is always at least one line, so an empty text still has the height of one.
    if (result.isEmpty()) result << QString();
    return result;
}

QSizeF Tx::sizeFor(double width) const
{
    const LaidText shown = laid(width);
    double widest = 0;
    // At width 100, lines of 80 and 60 with a line height of 18 give a size of 80 by 36.
    for (const QString& line : shown.lines) widest = std::max(widest, widthOf(line));
    return {std::min(widest, std::max(width, 1.0)), lineHeight() * double(shown.lines.size())};
}

double Tx::widthIn(double most) const
{
    most = std::max(most, 1.0);
    const LaidText shown = laid(most);
    // An ellipsis that the text itself does not end with marks a cut. A text that ends with its
    // own counts as uncut and is measured. An elided line is usually a little narrower than the
    // box, hence the box's width is returned for it.
    const bool cut =
        !shown.lines.isEmpty() && shown.lines.last().endsWith(QChar(0x2026)) && !text_.endsWith(QChar(0x2026));
    if (cut) return most;
    double widest = 0;
    for (const QString& line : shown.lines) widest = std::max(widest, widthOf(line));
    return std::min(widest, most);
}

double Tx::heightFor(double width) const
{
    // A single-line text is one line high whatever the width, so no layout is needed.
    if (options_.lines && *options_.lines <= 1) return lineHeight();
    if (options_.lines && overfills(text_, style_.font, width, *options_.lines - 1))
        return lineHeight() * *options_.lines;
    return sizeFor(width).height();
}

void Tx::drawLine(QPainter& painter, const QString& line, QPointF baseline) const
{
    // Shaped once: a view painted again draws the glyphs as drawText would.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // The runs are shaped at the origin, so one cached set serves every position and the baseline
    // is added only when drawing. The direction is in the key because it affects how the glyphs
    // are ordered.
    const QList<QGlyphRun> runs = shapedLine({.line = line, .font = style_.font, .direction = direction},
                                             [&] { return glyphRunsAt(style_.font, line, QPointF(0, 0), direction); });
    for (const QGlyphRun& run : runs) painter.drawGlyphRun(QPointF(textGrid(baseline.x()), baseline.y()), run);
}

void Tx::paint(QPainter& painter, const QRectF& box) const
{
    if (box.width() < 1 || box.height() < 1) return;
    const QFontMetricsF metrics(style_.font);
    const QStringList shown = laid(box.width()).lines;
    const double step = lineHeight();
    // Leading split evenly above and below the glyphs.
    const double inset = (step - metrics.height()) / 2;
    painter.save();
    painter.setFont(style_.font);
    painter.setPen(style_.color);
    double top = box.top();
    // When the lines are taller than the box this offset is negative, and the text sticks out
    // equally above and below.
    if (options_.align & Qt::AlignVCenter) top += (box.height() - step * double(shown.size())) / 2;
    if (options_.align & Qt::AlignBottom) top = box.bottom() - step * double(shown.size());
    // Marks stacked on a letter reach far beyond its line: they stay inside
    // the box and the glyph heights of its lines.
    const double glyphsTop = std::min(box.top(), top + inset);
    const double glyphsBottom =
        std::max(box.bottom(), top + step * double(shown.size() - 1) + inset + metrics.height());
    // A glyph height of room on either side keeps glyph parts that reach past the box visible, and
    // intersecting respects a clip the caller has set.
    painter.setClipRect(
        QRectF(box.left() - metrics.height(), glyphsTop, box.width() + 2 * metrics.height(), glyphsBottom - glyphsTop),
        Qt::IntersectClip);
    if (elisionHeard() && !shown.isEmpty() && shown.last().endsWith(QChar(0x2026)) && !text_.endsWith(QChar(0x2026)))
        reportElided(text_, shown.join(QLatin1Char('\n')));
    for (const QString& line : shown) {
        double x = box.left();
        if (options_.align & Qt::AlignHCenter) x += (box.width() - widthOf(line)) / 2;
        if (options_.align & Qt::AlignRight) x = box.right() - widthOf(line);
        // For one line of height 20 centred in a box 28 high at 0, with glyphs 16 high and an
        // ascent of 12, top is 4, inset is 2 and the baseline lies at 18.
        const QPointF baseline(x, top + inset + metrics.ascent());
        if (style_.tnum)
            drawTabular(painter, baseline, style_.font, line);
        else
            drawLine(painter, line, baseline);
        top += step;
    }
    painter.restore();
}

namespace {

// What tabular digits of a font need, measured once per font and thread:
// each digit's advance, the widest (the cell), and the font's glyphs.
struct Digits {
    std::array<double, 10> advances{};
    double cell = 0;
    QRawFont raw;
    std::array<quint32, 10> glyphs{};
    // Set only when the font has a glyph for all ten digits; otherwise drawTabular() takes its
    // slower path.
    bool glyphsKnown = false;
    // The signs that stand between the digits of times, dates and counts,
    // with their glyphs (0: the font has none) and advances: a time label is
    // drawn at every position tick, and shaping its colon each time cost more
    // than drawing it.
    static constexpr std::array<char16_t, 5> kSeparators{u':', u'.', u',', u'/', u'-'};
    // Both arrays follow the order of kSeparators, so one index serves all three.
    std::array<quint32, kSeparators.size()> separatorGlyphs{};
    std::array<double, kSeparators.size()> separatorAdvances{};
};

const Digits& digitsByKey(const QFont& font);

// Returns a copy, so a caller's value stays valid when a later call replaces an entry in recent or
// grows the hash.
Digits digitsOf(const QFont& font)
{
    // Rows ask for the same few fonts over and over: the last ones asked
    // are found without building the font's key.
    struct Recent {
        QFont font;
        Digits digits;
    };
    thread_local std::array<std::optional<Recent>, 4> recent;
    for (const std::optional<Recent>& entry : recent)
        if (entry && entry->font == font) return entry->digits;
    const Digits& found = digitsByKey(font);
    // The rotation brings the last slot to the front, where it is overwritten: A B C D becomes D A
    // B C and then E A B C. A hit does not reorder, so the entry added longest ago is the one
    // dropped.
    std::rotate(recent.rbegin(), recent.rbegin() + 1, recent.rend());
    recent[0] = Recent{font, found};
    return found;
}

// The reference points into the hash, and a later insertion may move it, so digitsOf() copies it
// at once. Being per thread, the table needs no lock.
const Digits& digitsByKey(const QFont& font)
{
    thread_local QHash<QString, Digits> known;
    const QString key = font.key();
    const auto found = known.constFind(key);
    if (found != known.cend()) return *found;
    Digits digits;
    const QFontMetricsF metrics(font);
    for (int d = 0; d < 10; ++d) {
        digits.advances[std::size_t(d)] = metrics.horizontalAdvance(QChar(char16_t(u'0' + d)));
        digits.cell = std::max(digits.cell, digits.advances[std::size_t(d)]);
    }
    digits.raw = QRawFont::fromFont(font);
    if (digits.raw.isValid()) {
        const QList<quint32> glyphs = digits.raw.glyphIndexesForString(QStringLiteral("0123456789"));
        // Glyph index 0 means the font lacks the character, which drawing through
        // QPainter::drawText can still take from a fallback font.
        digits.glyphsKnown = glyphs.size() == 10 && !glyphs.contains(0);
        for (int d = 0; d < 10 && digits.glyphsKnown; ++d) digits.glyphs[std::size_t(d)] = glyphs[d];
        for (std::size_t i = 0; i < Digits::kSeparators.size(); ++i) {
            const QChar ch(Digits::kSeparators[i]);
            const QList<quint32> own =
                digits.raw.supportsCharacter(ch) ? digits.raw.glyphIndexesForString(QString(ch)) : QList<quint32>();
            // Anything but exactly one glyph is stored as 0, which drawTabular() reads as not
            // drawable in the single run.
            digits.separatorGlyphs[i] = own.size() == 1 ? own[0] : 0;
            digits.separatorAdvances[i] = metrics.horizontalAdvance(QString(ch));
        }
    }
    return *known.insert(key, digits);
}

// QChar::isDigit() also accepts digits of other scripts, but the tables are indexed by the
// distance from '0' and hold ten entries.
bool isAsciiDigit(QChar ch) { return ch.isDigit() && ch.unicode() < 128; }

}  // namespace

double digitCell(const QFont& font) { return digitsOf(font).cell; }

double tabularWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    double width = 0;
    QString run;
    for (QChar ch : text) {
        if (isAsciiDigit(ch)) {
            // Characters between digits are measured together, as drawTabular() draws them. With a
            // cell of 8 and a colon of 3, "12:34" comes to 8 + 8 + (3 + 8) + 8 = 35.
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
    const Digits& digits = digitsOf(font);
    const double cell = digits.cell;
    // Digits with single other characters between them (times, counts) are
    // drawn as one run of the font's own glyphs, placed where drawing them
    // one by one puts them: no shaping and no font set on the painter.
    if (digits.glyphsKnown) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        double x = baselineLeft.x();
        bool simple = true;
        for (qsizetype i = 0; i < text.size() && simple; ++i) {
            const QChar ch = text[i];
            if (isAsciiDigit(ch)) {
                const int d = ch.unicode() - u'0';
                glyphs << digits.glyphs[std::size_t(d)];
                // A digit 6 wide in a cell of 8 starts 1 px in. Only the drawn position is put on
                // the grid; x keeps its exact value, so rounding does not add up along the text.
                positions << QPointF(textGrid(x + (cell - digits.advances[std::size_t(d)]) / 2), 0);
                x += cell;
                continue;
            }
            // Neighbouring characters that are not digits may be shaped or kerned together, which
            // single glyphs would miss. "1:23" passes, while "1:23 am" fails at the blank, since
            // an "a" follows it.
            const bool alone =
                (i == 0 || isAsciiDigit(text[i - 1])) && (i + 1 == text.size() || isAsciiDigit(text[i + 1]));
            // A separator's glyph and advance are known with the digits';
            // another character's are looked up (0: the font has no glyph).
            quint32 glyph = 0;
            double advance = 0;
            const auto separator = std::find(Digits::kSeparators.cbegin(), Digits::kSeparators.cend(), ch.unicode());
            if (alone && separator != Digits::kSeparators.cend()) {
                const auto at = std::size_t(separator - Digits::kSeparators.cbegin());
                glyph = digits.separatorGlyphs[at];
                advance = digits.separatorAdvances[at];
            } else if (alone && !ch.isSurrogate() && digits.raw.supportsCharacter(ch)) {
                const QList<quint32> own = digits.raw.glyphIndexesForString(QString(ch));
                glyph = own.size() == 1 ? own[0] : 0;
                if (glyph != 0) {
                    countShaped(1);
                    advance = metrics.horizontalAdvance(QString(ch));
                }
            }
            // Nothing has been painted so far, so the slower path below can start over from the
            // first character.
            if (glyph == 0) {
                simple = false;
                break;
            }
            glyphs << glyph;
            positions << QPointF(textGrid(x), 0);
            x += advance;
        }
        if (simple) {
            if (glyphs.isEmpty()) return;
            QGlyphRun run;
            run.setRawFont(digits.raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            // The positions already contain the absolute x but a y of 0, so only the baseline's y
            // is added here.
            painter.drawGlyphRun(QPointF(0, baselineLeft.y()), run);
            return;
        }
    }
    painter.save();
    painter.setFont(font);
    double x = baselineLeft.x();
    QString run;
    // Draws the characters collected so far and moves x past them, by the same advance that
    // tabularWidth() counts.
    const auto flush = [&] {
        if (run.isEmpty()) return;
        painter.drawText(QPointF(x, baselineLeft.y()), run);
        countShaped(run.size());
        x += metrics.horizontalAdvance(run);
        run.clear();
    };
    for (QChar ch : text) {
        if (isAsciiDigit(ch)) {
            // The pending characters stand before this digit, so x must pass them before the cell
            // is placed.
            flush();
            const double advance = metrics.horizontalAdvance(ch);
            painter.drawText(QPointF(x + (cell - advance) / 2, baselineLeft.y()), QString(ch));
            x += cell;
        } else {
            run += ch;
        }
    }
    // Characters after the last digit are still waiting in run.
    flush();
    painter.restore();
}

QList<QGlyphRun> glyphRunsAt(const QFont& font, const QString& text, QPointF baselineLeft,
                             Qt::LayoutDirection direction)
{
    if (text.isEmpty()) return {};
    countShaped(text.size());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A very wide line without wrapping keeps the text on a single line.
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double ascent = line.ascent();
    const double left = textGrid(baselineLeft.x());
    QList<QGlyphRun> runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        // Layout positions count from the top of the line, with the baseline at ascent.
        // Subtracting that puts a glyph at y 12 with an ascent of 12 exactly on the given
        // baseline.
        for (QPointF& at : positions) at = QPointF(left + at.x(), baselineLeft.y() + (at.y() - ascent));
        run.setPositions(positions);
    }
    return runs;
}

void drawGlyphRuns(QPainter& painter, const QList<QGlyphRun>& runs)
{
    // Drawn at the origin because glyphRunsAt() has already put the baseline into the positions.
    for (const QGlyphRun& run : runs) painter.drawGlyphRun(QPointF(0, 0), run);
}

}  // namespace theme
