#include "core/text_cut.h"

#include <QTextBoundaryFinder>

namespace text_cut {

QString cut(const QString& text, qsizetype max)
{
    if (text.size() <= max) return text;
    if (max <= 0) return {};
    const QChar ellipsis(0x2026);
    const qsizetype room = max - 1;
    // Whether `room` ends a character depends on the unit at `room` as well.
    const QString head = text.left(room + 1);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    characters.setPosition(room);
    qsizetype end = characters.isAtBoundary() ? room : characters.toPreviousBoundary();
    if (end <= 0) {
        end = room;
        if (end > 0 && text.at(end - 1).isHighSurrogate()) --end;
    }
    return text.left(end) + ellipsis;
}

}  // namespace text_cut
