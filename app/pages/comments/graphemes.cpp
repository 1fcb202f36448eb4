/*
 * Both functions walk Qt's grapheme boundaries, so a cluster that spans several UTF-16 units is
 * counted once and kept whole.
 */
#include "pages/comments/graphemes.h"

#include <QTextBoundaryFinder>

namespace comments {

int graphemeCount(const QString& text)
{
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString graphemePrefix(const QString& text, int limit)
{
    if (limit <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype at = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // A negative boundary means the text ended within the limit: "ab" with limit 5 comes back
        // whole.
        if (next < 0) return text;
        at = next;
        ++count;
    }
    return text.left(at);
}

}  // namespace comments
