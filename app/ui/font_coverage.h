#pragma once

// Scripts that only shape through OpenType tables of their own (the Indic
// ones, Syriac, Thaana, Khmer, N'Ko). When no installed font has such
// tables for one, the text engine tries every installed font in turn for
// each font size and weight that meets the script, which takes seconds; the
// characters then show as empty boxes. Which scripts no font covers is read
// from the font configuration once, and the texts shown carry a box in
// place of those characters, so the search never starts.

#include <QChar>
#include <QString>

namespace theme {

// Whether some installed font (ours included) shapes the script, as far as
// the text engine can tell; true for every script that needs no tables of
// its own.
bool shapeable(QChar::Script script);

// The box shown in place of a character no font shapes.
inline constexpr char16_t kNoFontBox = 0x25A1;

// The text with every character of a script no font shapes as kNoFontBox.
QString withShapeableCharacters(const QString& text);

// Fonts were installed or removed: read again at the next use.
void forgetFontCoverage();

}  // namespace theme
