#pragma once

// Texts laid out once. A text view is made afresh wherever it is measured or
// drawn, and a page asks for the same texts on every layout pass and paints
// them again on every frame: what a text gives in a style at a width (its
// lines, a line's width, a line's glyphs, a line cut to its box) is kept per
// thread and found again.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace theme {

// The lines of a text as shown.
struct LaidText {
    QStringList lines;
};

struct LaidTextKey {
    QString text;
    QFont font;
    bool tnum = false;
    // The most lines; 0: unlimited.
    int lines = 1;
    double width = 0;

    bool operator==(const LaidTextKey& other) const = default;
};

size_t qHash(const LaidTextKey& key, size_t seed = 0) noexcept;

// The text laid out as `make` lays it out, which runs only when this thread
// has not laid it out lately.
LaidText laidText(const LaidTextKey& key, const std::function<LaidText()>& make);

// One line of text in a font, and what else its measure depends on.
struct LineKey {
    QString line;
    QFont font;
    bool tnum = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    double width = 0;

    bool operator==(const LineKey& other) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0) noexcept;

// The line's width, its glyphs, and the line as a box of the key's width
// shows it, each made by `make` only when this thread has not made it lately.
double lineWidth(const LineKey& key, const std::function<double()>& make);
QList<QGlyphRun> shapedLine(const LineKey& key, const std::function<QList<QGlyphRun>()>& make);
QString elidedLine(const LineKey& key, const std::function<QString()>& make);

// What this thread laid out since the counts were last reset: the texts
// and the most units of one handed to shaping. Tests read them.
struct LayoutCounts {
    qsizetype texts = 0;
    qsizetype longest = 0;
};
LayoutCounts layoutCounts();
void resetLayoutCounts();
// Counts a text handed to shaping.
void countShaped(qsizetype units);

}  // namespace theme
