#pragma once

// Counting what a reader sees as one character: an emoji with its modifiers
// and joiners, a letter with its combining marks, a flag.

#include <QString>

namespace comments {

// The number of grapheme clusters of the text.
int graphemeCount(const QString& text);
// The text cut after its first `limit` grapheme clusters (the whole text
// when it has no more).
QString graphemePrefix(const QString& text, int limit);

}  // namespace comments
