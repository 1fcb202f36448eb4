#pragma once

// Names made to cost the most to shape, each as long as asked (in UTF-16
// units) and never cut inside a character's code point: the shapes that
// once held the window up by the second on a page of cards.

#include <QString>
#include <QStringList>

namespace hostile_names {

// "plain" (one letter over and over), "arabic", "zalgo" (letters under a
// dozen marks each), "bidi" (direction controls between short words),
// "combining" (one letter under every mark), "mixed" (many scripts, emoji and
// marks in turn) and "emoji" (family sequences).
QStringList shapes();

// The name of the shape, at most `units` long.
QString name(const QString& shape, qsizetype units = 1023);

}  // namespace hostile_names
