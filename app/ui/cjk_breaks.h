#pragma once

// The rules of breaking Chinese, Japanese and Korean text into lines that the
// line breaker leaves to the typesetter: a paragraph does not end with one
// character alone on its last line when narrower lines can share its
// characters out, and no line starts with closing punctuation (a full stop,
// a comma, a closing bracket or quote, a small kana).

#include <QFont>
#include <QString>
#include <QStringView>

namespace theme::cjk_breaks {

// Whether the character is written in one of the scripts whose lines may
// break between any two characters (Han, kana, Hangul, Bopomofo).
bool isCjk(char32_t c);
// Whether a line may not start with the character: closing punctuation and
// the small kana and marks that lean on the character before them.
bool mayNotStartLine(char32_t c);
// Whether a paragraph's last line holds a single CJK character, with at most
// the punctuation that may not start a line after it.
bool isLoneCharacter(QStringView line);

// The width to break the text at so that no paragraph ends on a lone CJK
// character and no line starts with closing punctuation: `width` itself when
// nothing is to mend or nothing mends it, else the narrowest width at which
// the text takes as many lines as at `width` (so the lines balance) and the
// rules hold. Lines are broken at line separators and as QTextLayout breaks
// them at word boundaries or anywhere; `maxLines` of them at most are shown.
double balancedWidth(const QString& text, const QFont& font, double width, int maxLines);

}  // namespace theme::cjk_breaks
