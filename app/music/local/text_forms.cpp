/*
 * Gives the text rules as plain functions whose results depend on their argument alone; the one
 * thing kept between calls is a compiled pattern. fold decides on white space with isBlank,
 * whereas the others leave trimming to Qt.
 */
#include "music/local/text_forms.h"

#include <QRegularExpression>

namespace local {

namespace {

// The white space of the regular-expression class \s: ASCII tab to carriage
// return, the blank, the no-break spaces, the Unicode space separators, the
// line and paragraph separators and the byte-order mark; not U+0085.
bool isBlank(char16_t c)
{
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

QString fold(const QString& text)
{
    const QString lower = text.toLower();
    QString folded;
    folded.reserve(lower.size());
    bool pendingBlank = false;
    for (const QChar c : lower) {
        if (isBlank(c.unicode())) {
            // A blank is only noted here and written before the next visible character, so runs
            // shrink to one and blanks at either end vanish: " A  B " gives "a b".
            pendingBlank = !folded.isEmpty();
            continue;
        }
        if (pendingBlank) folded.append(QLatin1Char(' '));
        pendingBlank = false;
        folded.append(c);
    }
    return folded;
}

QStringList splitArtists(const QString& text)
{
    QStringList names;
    qsizetype start = 0;
    // Adds the part from start up to a separator at `end`, then moves start past that separator.
    const auto take = [&](qsizetype end) {
        const QString name = text.mid(start, end - start).trimmed();
        if (!name.isEmpty()) names.append(name);
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u';' || c == u'/' || c == u'、' || c == 0) take(i);
    }
    // No separator follows the last name, so the end of the text stands in for one.
    take(text.size());
    return names;
}

std::optional<QString> cleanTag(const std::optional<QString>& tag)
{
    if (!tag) return std::nullopt;
    QString text = *tag;
    // NULs go before trimming, since a trailing one would shield the blanks in front of it.
    text.remove(QChar(0));
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

FileNameFields fieldsFromFileName(const QString& baseName)
{
    static const QRegularExpression trackNumber(QStringLiteral("^\\d{1,3}[\\s.\\-_]+"));
    QString name = baseName;
    // "01. A - B" becomes "A - B". The digits must be followed by a separator, so "2024 Live"
    // keeps its four.
    name.remove(trackNumber);
    const qsizetype dash = name.indexOf(QLatin1String(" - "));
    // The first " - " splits, and later ones stay in the title. A name that begins with it has no
    // artist and is all title.
    if (dash > 0) return {name.mid(dash + 3).trimmed(), name.left(dash).trimmed()};
    return {name.trimmed(), QString()};
}

QString fnv1a(const QString& text)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const QChar c : text) {
        // FNV-1a mixes in the unit before multiplying; the unsigned product wraps at 64 bits as
        // the hash requires.
        hash ^= c.unicode();
        hash *= 0x100000001b3ULL;
    }
    return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

}  // namespace local
