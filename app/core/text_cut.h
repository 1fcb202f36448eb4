#pragma once

#include <QString>

// Outside texts (names, lyric lines) can be of any length; a view lays out
// only what it can show. The cut happens before anything measures the text.
namespace text_cut {

// The text when it has at most `max` UTF-16 units; else its start, ended at
// the last whole character (grapheme cluster) that fits with an ellipsis
// after it, so the result has at most `max` units. A single character longer
// than that (a letter under thousands of marks) is cut inside, never inside a
// surrogate pair.
QString cut(const QString& text, qsizetype max);

}  // namespace text_cut
