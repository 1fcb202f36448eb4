#pragma once

#include <QString>

// Walking a text by code point, a surrogate pair as one and a lone
// surrogate as itself.
namespace theme {

inline char32_t codePointAt(const QString& text, qsizetype at)
{
    const QChar high = text.at(at);
    if (high.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, text.at(at + 1));
    return high.unicode();
}

// UTF-16 units the code point takes.
inline qsizetype unitsOf(char32_t c) { return QChar::requiresSurrogates(c) ? 2 : 1; }

}  // namespace theme
