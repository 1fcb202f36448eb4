#pragma once

// What a box can show of an outside text, judged before anything shapes it.
// Shaping costs by the character, and some characters cost a great deal (a
// colour emoji, a letter under a stack of marks, text between direction
// controls), so a name of a thousand of them multiplied across a page would
// hold up the window. Each character (grapheme cluster) is given the least
// room it can take in the font; once the characters so far need more room
// than the box has, the rest cannot show and is cut before the text is
// measured. What does show is laid out as it would be uncut.

#include <QFont>
#include <QString>
#include <optional>

namespace theme {

// Marks kept on one character: more than a line's height shows stacked.
inline constexpr int kMaxMarksPerCharacter = 8;
// UTF-16 units kept of one character: more than the longest emoji sequence.
inline constexpr qsizetype kMaxCharacterUnits = 32;

// The text as `lines` lines of `width` px in the font can show it at most:
// its start, ended at the last whole character the box can surely not show
// past and an ellipsis after it, and never more than kMaxLineChars a line.
// Each character keeps at most kMaxMarksPerCharacter marks and
// kMaxCharacterUnits units. No lines: the text wraps freely, only its
// characters are bounded (and its length, to kMaxFreeChars). A text the box
// may show whole comes back as it is.
QString boxCut(const QString& text, const QFont& font, double width, std::optional<int> lines = 1);

// The text with each character bounded as boxCut bounds it, whatever its length.
QString boundCharacters(const QString& text);

// The text's first character, bounded as boxCut bounds it: what an initial
// shows of a name whose first letter may carry any number of marks.
QString firstCharacter(const QString& text);

// Whether the text surely takes more than `lines` lines of `width` px in the
// font, judged the same way.
bool overfills(const QString& text, const QFont& font, double width, int lines);

// The text as one line of `width` px shows it: cut to the box, then elided.
QString shownLine(const QString& text, const QFont& font, double width);

// The width of the text on one line, measured no further than `most` px: a
// text that does not fit there is wider than `most`, by less than it is whole.
double lineWidthWithin(const QString& text, const QFont& font, double most);

}  // namespace theme
