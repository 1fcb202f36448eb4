#include "ui/cjk_breaks.h"

#include <QList>
#include <QTextLayout>
#include <string_view>

namespace theme::cjk_breaks {

namespace {

// Closing brackets and quotes, stops, commas and marks, the iteration marks,
// the prolonged sound mark and the small kana.
constexpr char16_t kMayNotStartLine[] =
    u"、。，．・：；？！‼⁇⁈⁉゛゜ヽヾゝゞ々〻ー）］｝〕〉》」』】〙〗〟’”｠»›,.:;?!)]}…‥"
    u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ";

// Searching the narrowest width: halvings of the width, enough for a pixel
// on any text box.
constexpr int kSearchSteps = 14;

struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The code point at i, and where the next one starts.
char32_t codePointAt(QStringView text, qsizetype& i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

bool holdsCjk(const QString& text)
{
    for (qsizetype i = 0; i < text.size();)
        if (isCjk(codePointAt(text, i))) return true;
    return false;
}

// The lines of the text broken at the width; one more than `limit` at most,
// which tells that the text takes more.
QList<LineSpan> breakLines(const QString& text, const QFont& font, double width, int limit)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<LineSpan> lines;
    while (lines.size() <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << LineSpan{line.textStart(), line.textLength()};
    }
    layout.endLayout();
    return lines;
}

// The line's characters without the blanks and the line separator around them.
QStringView shownPart(const QString& text, const LineSpan& line)
{
    QStringView view = QStringView(text).mid(line.start, line.length);
    while (!view.isEmpty() && (view.front().isSpace() || view.front() == QChar::LineSeparator)) view = view.mid(1);
    while (!view.isEmpty() && (view.back().isSpace() || view.back() == QChar::LineSeparator)) view.chop(1);
    return view;
}

bool endsParagraph(const QString& text, const LineSpan& line)
{
    const qsizetype end = line.start + line.length;
    if (end >= text.size()) return true;
    for (qsizetype i = end - 1; i >= line.start && text[i].isSpace(); --i)
        if (text[i] == QChar::LineSeparator) return true;
    return text[end] == QChar::LineSeparator;
}

// How many times the lines break the rules.
int faults(const QString& text, const QList<LineSpan>& lines)
{
    int count = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool opens = i == 0 || endsParagraph(text, lines[i - 1]);
        if (opens) continue;
        const QStringView shown = shownPart(text, lines[i]);
        if (shown.isEmpty()) continue;
        qsizetype first = 0;
        if (mayNotStartLine(codePointAt(shown, first))) ++count;
        if (endsParagraph(text, lines[i]) && isLoneCharacter(shown)) ++count;
    }
    return count;
}

}  // namespace

bool isCjk(char32_t c)
{
    switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo: return true;
        default: return false;
    }
}

bool mayNotStartLine(char32_t c)
{
    if (c > 0xFFFF) return false;
    return std::u16string_view(kMayNotStartLine).find(char16_t(c)) != std::u16string_view::npos;
}

bool isLoneCharacter(QStringView line)
{
    QList<char32_t> chars;
    const QStringView trimmed = line.trimmed();
    for (qsizetype i = 0; i < trimmed.size();) chars << codePointAt(trimmed, i);
    while (!chars.isEmpty() && mayNotStartLine(chars.back())) chars.removeLast();
    return chars.size() == 1 && isCjk(chars.front());
}

double balancedWidth(const QString& text, const QFont& font, double width, int maxLines)
{
    if (maxLines < 2 || width <= 1 || !holdsCjk(text)) return width;
    const QList<LineSpan> lines = breakLines(text, font, width, maxLines);
    // A text cut on its last line has nothing to share out.
    if (lines.size() < 2 || lines.size() > maxLines) return width;
    const int found = faults(text, lines);
    if (found == 0) return width;
    const int count = int(lines.size());
    double fits = width;
    double tooNarrow = 0;
    for (int step = 0; step < kSearchSteps; ++step) {
        const double middle = (fits + tooNarrow) / 2;
        (breakLines(text, font, middle, count).size() <= count ? fits : tooNarrow) = middle;
    }
    return faults(text, breakLines(text, font, fits, count)) < found ? fits : width;
}

}  // namespace theme::cjk_breaks
