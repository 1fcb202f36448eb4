#include "ui/text_fit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text_cut.h"
#include "ui/code_points.h"
#include "ui/font_coverage.h"
#include "ui/laid_text_cache.h"
#include "ui/text_limits.h"

namespace theme {

namespace {

// The least advance of a character, in ems of the font: the narrowest
// letters and marks of every font in the theme's lists take more.
constexpr double kNarrowEm = 0.15;
// Ideographs, kana, hangul and emoji take a whole em in their fonts.
constexpr double kWideEm = 0.8;
// Room a box is given beyond its lines: spaces hanging at line ends, the
// ellipsis, and kerning between what is kept and what follows.
constexpr double kSlackEm = 2;

double emOf(const QFont& font)
{
    if (font.pixelSize() > 0) return font.pixelSize();
    return std::max(1, QFontInfo(font).pixelSize());
}

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F1E6 && c <= 0x1F1FF) ||
           (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F680 && c <= 0x1F6FF) || (c >= 0x1F900 && c <= 0x1F9FF) ||
           (c >= 0x1FA70 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

qsizetype readUnits(const QString& text, qsizetype most)
{
    // Each character read is followed to its end, however long it runs.
    constexpr qsizetype kReadPerCharacter = kMaxCharacterUnits + 1;
    if (most >= text.size() / kReadPerCharacter) return text.size();
    return (most + 1) * kReadPerCharacter;
}

// The units first read of the part that may be read: most characters take
// one or two units, and the part grows when they run longer.
qsizetype firstReadUnits(qsizetype most, qsizetype readable)
{
    constexpr qsizetype kFirstReadPerCharacter = 2;
    return std::min(readable, (most + 1) * kFirstReadPerCharacter);
}

// The text's first units, never ending between the two halves of a code
// point: half of one would end the character before it.
QString partOf(const QString& text, qsizetype units)
{
    if (units > 0 && units < text.size() && text[units - 1].isHighSurrogate() && text[units].isLowSurrogate()) ++units;
    return text.left(units);
}

// Walks the characters of a text, each with the least room it takes, and
// the part of it kept (its units bounded, its extra marks left out).
class Characters {
public:
    // Reads the text no further than `most` characters of the most units can
    // reach. The characters are found in a shorter part first, grown as they
    // are walked: finding them costs as much as the part is long, and a box
    // is mostly full long before the furthest they could reach.
    Characters(const QString& text, qsizetype most)
        : text_(text),
          readable_(readUnits(text, most)),
          head_(partOf(text, firstReadUnits(most, readable_))),
          finder_(QTextBoundaryFinder::Grapheme, head_)
    {}

    // Whether a whole character is next.
    bool next()
    {
        start_ = end_;
        if (start_ >= head_.size()) return false;
        end_ = nextBoundary();
        // The end of a part grown no further is the end of what may be read:
        // a character running past it is not whole.
        while (end_ == head_.size() && head_.size() < readable_) {
            grow();
            end_ = nextBoundary();
        }
        return !(end_ == head_.size() && head_.size() < text_.size());
    }
    bool ended() const { return end_ >= text_.size(); }
    qsizetype start() const { return start_; }
    qsizetype end() const { return end_; }
    char32_t first() const { return codePointAt(head_, start_); }
    bool space() const { return QChar::isSpace(first()); }

    // Whether the character is kept as it is.
    bool whole() const
    {
        if (end_ - start_ > kMaxCharacterUnits) return false;
        int marks = 0;
        for (qsizetype at = start_; at < end_;) {
            const char32_t c = codePointAt(head_, at);
            if (isMark(c) && ++marks > kMaxMarksPerCharacter) return false;
            at += unitsOf(c);
        }
        return true;
    }

    // Appends the character with its units and marks bounded.
    void appendKept(QString& out) const
    {
        int marks = 0;
        qsizetype units = 0;
        for (qsizetype at = start_; at < end_;) {
            const char32_t c = codePointAt(head_, at);
            const qsizetype size = unitsOf(c);
            at += size;
            if (isMark(c) && ++marks > kMaxMarksPerCharacter) continue;
            if (units + size > kMaxCharacterUnits) break;
            out.append(head_.mid(at - size, size));
            units += size;
        }
    }

private:
    qsizetype nextBoundary()
    {
        const qsizetype end = finder_.toNextBoundary();
        return end < 0 || end > head_.size() ? head_.size() : end;
    }

    // A boundary inside a part is one in the whole text too: whether two
    // characters join depends only on what comes before the second. The
    // part's own end is the only one that may not be.
    void grow()
    {
        head_ = partOf(text_, std::min(readable_, 2 * head_.size()));
        finder_ = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, head_);
        finder_.setPosition(start_);
    }

    const QString& text_;
    qsizetype readable_;
    QString head_;
    QTextBoundaryFinder finder_;
    qsizetype start_ = 0;
    qsizetype end_ = 0;
};

double leastAdvance(char32_t first, double em) { return (isWide(first) ? kWideEm : kNarrowEm) * em; }

// The text's characters bounded, up to where their least room passes the
// budget (px, in ems of `em`).
QString cutCharacters(const QString& text, double budget, double em)
{
    const qsizetype most = std::isinf(budget) ? text.size() : qsizetype(budget / (kNarrowEm * em)) + 1;
    // The quick way: no more characters than the box surely holds, and too
    // few units for any to carry extra marks.
    if (text.size() <= std::min<qsizetype>(most, kMaxMarksPerCharacter)) return text;
    Characters characters(text, most);
    QString out;
    bool changed = false;
    double used = 0;
    while (characters.next()) {
        used += leastAdvance(characters.first(), em);
        if (used > budget) break;
        const bool whole = characters.whole();
        if (!whole && !changed) {
            out = text.left(characters.start());
            changed = true;
        }
        if (changed) {
            if (whole)
                out.append(QStringView(text).mid(characters.start(), characters.end() - characters.start()));
            else
                characters.appendKept(out);
        }
    }
    if (characters.ended() && used <= budget) return changed ? out : text;
    if (!changed) out = text.left(characters.start());
    return out + QChar(0x2026);
}

}  // namespace

// What is kept shows as it would uncut, but for the characters of a script
// no installed font shapes: they come as the boxes they would be drawn as,
// and so never set the text engine searching every font (ui/font_coverage.h).
QString boxCut(const QString& text, const QFont& font, double width, std::optional<int> lines)
{
    if (!lines) return boundCharacters(text_cut::cut(text, kMaxFreeChars));
    if (text.isEmpty()) return text;
    const double em = emOf(font);
    const int most = std::clamp(*lines, 1, int(kMaxFreeChars / kMaxLineChars));
    return cutCharacters(withShapeableCharacters(text_cut::cut(text, most * kMaxLineChars)),
                         most * std::max(width, 0.0) + kSlackEm * em, em);
}

QString boundCharacters(const QString& text)
{
    return cutCharacters(withShapeableCharacters(text), std::numeric_limits<double>::infinity(), 1);
}

QString firstCharacter(const QString& text)
{
    Characters characters(text, 1);
    QString out;
    // A character longer than the part read still gives its start.
    characters.next();
    characters.appendKept(out);
    return out;
}

bool overfills(const QString& text, const QFont& font, double width, int lines)
{
    if (lines < 1) return !text.isEmpty();
    width = std::max(width, 1.0);
    const double em = emOf(font);
    // Lines hold their width each; spaces may hang past a line's end and a
    // character wider than a line takes one of its own.
    const double held = lines * width + kSlackEm * em;
    const qsizetype most = qsizetype(held / (kNarrowEm * em)) + 1;
    if (text.size() <= most) return false;
    // Blanks take no room here: a few times as many characters are read.
    Characters characters(text, 4 * most);
    double used = 0;
    while (characters.next()) {
        if (!characters.space()) used += std::min(leastAdvance(characters.first(), em), width);
        if (used > held) return true;
    }
    return false;
}

QString shownLine(const QString& text, const QFont& font, double width)
{
    const QString shown = boxCut(text, font, width);
    return elidedLine({.line = shown, .font = font, .width = width}, [&] {
        countShaped(shown.size());
        return QFontMetricsF(font).elidedText(shown, Qt::ElideRight, width);
    });
}

double lineWidthWithin(const QString& text, const QFont& font, double most)
{
    const QString shown = boxCut(text, font, most);
    return lineWidth({.line = shown, .font = font}, [&] {
        countShaped(shown.size());
        return QFontMetricsF(font).horizontalAdvance(shown);
    });
}

}  // namespace theme
