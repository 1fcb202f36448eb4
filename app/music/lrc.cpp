#include "music/lrc.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

namespace lrc {

namespace {

const QRegularExpression& offsetPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\[offset:\\s*([+-]?\\d+)\\s*\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

constexpr qint64 maxStart = qint64(1) << 31;
constexpr qint64 nearWindowMs = 100;

// A time stamp "<open>m:ss<close>" whose minutes have 1 to 3 digits, its
// seconds 1 or 2 (above 59 allowed), with an optional fraction of 1 to 3
// digits after "." or ":" that counts as the leading digits of the
// milliseconds ("5" is 500, "05" is 50). Read by hand in one pass, so that a
// line of a million stamps costs a million short reads.
struct Stamp {
    qint64 ms = 0;
    qsizetype start = 0;  // the position of the opening bracket
    qsizetype end = 0;    // the position after the closing bracket
};

bool isAsciiDigit(QChar ch) { return ch.unicode() >= u'0' && ch.unicode() <= u'9'; }

// Up to `most` ASCII digits from `at`; their count is 0 when there is none.
std::pair<qint64, int> digitsAt(QStringView text, qsizetype at, int most)
{
    qint64 value = 0;
    int count = 0;
    while (count < most && at + count < text.size() && isAsciiDigit(text[at + count])) {
        value = value * 10 + (text[at + count].unicode() - u'0');
        ++count;
    }
    return {value, count};
}

std::optional<Stamp> stampAt(QStringView text, qsizetype at, char16_t open, char16_t close)
{
    if (at >= text.size() || text[at] != open) return std::nullopt;
    qsizetype i = at + 1;
    const auto [minutes, minuteDigits] = digitsAt(text, i, 3);
    i += minuteDigits;
    if (minuteDigits == 0 || i >= text.size() || text[i] != u':') return std::nullopt;
    ++i;
    const auto [seconds, secondDigits] = digitsAt(text, i, 2);
    i += secondDigits;
    if (secondDigits == 0 || i >= text.size()) return std::nullopt;
    qint64 fraction = 0;
    if (text[i] == u'.' || text[i] == u':') {
        const auto [value, fractionDigits] = digitsAt(text, i + 1, 3);
        if (fractionDigits == 0) return std::nullopt;
        fraction = value;
        for (int pad = fractionDigits; pad < 3; ++pad) fraction *= 10;
        i += 1 + fractionDigits;
        if (i >= text.size()) return std::nullopt;
    }
    if (text[i] != close) return std::nullopt;
    return Stamp{minutes * 60000 + seconds * 1000 + fraction, at, i + 1};
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

// Stamp time minus the running offset, kept between 0 and 2^31.
qint64 lineStart(qint64 stamp, qint64 offset)
{
    const qint64 start = saturatingAdd(stamp, saturatingNegate(offset));
    return std::clamp<qint64>(start, 0, maxStart);
}

// Start time to translation text, in the order the starts were first set.
// Lookups come after all sets; the first lookup builds the index for the
// near matches.
class TranslationMap {
public:
    bool contains(qint64 start) const { return index_.contains(start); }

    void set(qint64 start, const QString& text)
    {
        const auto found = index_.constFind(start);
        if (found != index_.constEnd()) {
            entries_[*found].second = text;
            return;
        }
        index_.insert(start, entries_.size());
        entries_.append({start, text});
        byStart_.clear();
    }

    // The exact entry, else the first entry (in insertion order) within the
    // near window.
    QString lookup(qint64 start)
    {
        const auto found = index_.constFind(start);
        if (found != index_.constEnd()) return entries_[*found].second;
        if (entries_.isEmpty()) return {};
        if (byStart_.isEmpty()) buildNearIndex();

        // The entries in reach form one run of the start-sorted list; the
        // earliest inserted of them is the run's minimum.
        const auto below = [](const std::pair<qint64, qsizetype>& entry, qint64 value) { return entry.first < value; };
        const auto above = [](qint64 value, const std::pair<qint64, qsizetype>& entry) { return value < entry.first; };
        const qsizetype from =
            std::lower_bound(byStart_.cbegin(), byStart_.cend(), start - nearWindowMs, below) - byStart_.cbegin();
        const qsizetype to =
            std::upper_bound(byStart_.cbegin(), byStart_.cend(), start + nearWindowMs, above) - byStart_.cbegin();
        if (from >= to) return {};
        return entries_[firstInserted(from, to)].second;
    }

private:
    void buildNearIndex()
    {
        byStart_.reserve(entries_.size());
        for (qsizetype i = 0; i < entries_.size(); ++i) byStart_.append({entries_[i].first, i});
        std::sort(byStart_.begin(), byStart_.end());
        // minima_[k][i]: the smallest insertion position among byStart_[i .. i + 2^k).
        minima_.clear();
        QList<qsizetype> level;
        level.reserve(byStart_.size());
        for (const auto& entry : std::as_const(byStart_)) level.append(entry.second);
        minima_.append(level);
        for (qsizetype width = 2; width <= byStart_.size(); width *= 2) {
            const QList<qsizetype>& previous = minima_.last();
            QList<qsizetype> next(byStart_.size() - width + 1);
            for (qsizetype i = 0; i < next.size(); ++i) next[i] = std::min(previous[i], previous[i + width / 2]);
            minima_.append(next);
        }
    }

    // The smallest insertion position among byStart_[from .. to).
    qsizetype firstInserted(qsizetype from, qsizetype to) const
    {
        int k = 0;
        while ((qsizetype(2) << k) <= to - from) ++k;
        return std::min(minima_[k][from], minima_[k][to - (qsizetype(1) << k)]);
    }

    QList<std::pair<qint64, QString>> entries_;
    QHash<qint64, qsizetype> index_;
    QList<std::pair<qint64, qsizetype>> byStart_;  // (start, insertion position), sorted by start
    QList<QList<qsizetype>> minima_;
};

}  // namespace

namespace detail {

std::pair<QString, QList<LyricWord>> words(const QString& content)
{
    const QStringView text(content);
    QList<Stamp> stamps;
    for (qsizetype at = text.indexOf(u'<'); at >= 0;) {
        const std::optional<Stamp> stamp = stampAt(text, at, u'<', u'>');
        if (stamp) stamps.append(*stamp);
        at = text.indexOf(u'<', stamp ? stamp->end : at + 1);
    }
    if (stamps.isEmpty()) return {content.trimmed(), {}};

    QList<LyricWord> result;
    QString joined;
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        const bool last = i + 1 == stamps.size();
        const qsizetype from = stamps[i].end;
        const qsizetype to = last ? content.size() : stamps[i + 1].start;
        if (to == from) continue;
        const QStringView word = text.sliced(from, to - from);
        result.append(LyricWord{stamps[i].ms, last ? 0 : stamps[i + 1].ms, word.toString()});
        joined += word;
    }
    return {joined.trimmed(), result};
}

QList<LyricWord> shift(const QList<LyricWord>& words, qint64 delta)
{
    if (delta == 0) return words;
    QList<LyricWord> shifted = words;
    for (LyricWord& word : shifted) {
        word.start = saturatingAdd(word.start, delta);
        if (word.end != 0) word.end = saturatingAdd(word.end, delta);
    }
    return shifted;
}

}  // namespace detail

QList<LyricLine> parseLrc(const QString& text)
{
    QList<LyricLine> lines;
    qint64 offset = 0;
    for (const QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed().toString();

        const QRegularExpressionMatch offsetTag = offsetPattern().match(line);
        if (offsetTag.hasMatch()) {
            bool ok = false;
            const qint64 value = offsetTag.capturedView(1).toLongLong(&ok);
            if (!ok) throw LrcFormatError(QStringLiteral("offset out of range: ") + offsetTag.captured(1));
            offset = value;
            continue;
        }

        QList<qint64> stamps;
        qsizetype position = 0;
        while (const std::optional<Stamp> stamp = stampAt(line, position, u'[', u']')) {
            stamps.append(stamp->ms);
            position = stamp->end;
        }
        if (stamps.isEmpty()) continue;

        const auto [lineText, lineWords] = detail::words(line.mid(position));
        const QList<LyricWord> shiftedWords = detail::shift(lineWords, saturatingNegate(offset));
        for (const qint64 stamp : stamps)
            lines.append(LyricLine{lineStart(stamp, offset), lineText, QString(), shiftedWords});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.start < b.start; });
    return lines;
}

QList<LyricLine> lyricLines(const Lyrics& lyrics)
{
    if (!lyrics.lines.isEmpty()) return lyrics.lines;

    const QList<LyricLine> parsed = parseLrc(lyrics.lrc);
    TranslationMap translations;
    QList<LyricLine> kept;
    if (!lyrics.translation.isEmpty()) {
        for (const LyricLine& line : parseLrc(lyrics.translation))
            if (!line.text.isEmpty()) translations.set(line.start, line.text);
        kept = parsed;
    } else {
        // Without a translation text, the second line under one stamp is the
        // translation of the first.
        for (const LyricLine& line : parsed) {
            if (!kept.isEmpty()) {
                const LyricLine& previous = kept.last();
                if (line.start == previous.start && !line.text.isEmpty() && !previous.text.isEmpty() &&
                    !translations.contains(line.start)) {
                    translations.set(line.start, line.text);
                    continue;
                }
            }
            kept.append(line);
        }
    }

    QList<LyricLine> result;
    result.reserve(kept.size());
    for (const LyricLine& line : kept)
        result.append(LyricLine{line.start, line.text, translations.lookup(line.start), line.words});
    return result;
}

}  // namespace lrc
