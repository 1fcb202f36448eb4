#include "pages/library/bubble_names.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextOption>
#include <algorithm>

#include "ui/text.h"

namespace library {

namespace {

// Names kept at most: a few pages of a big cloud scrolled through. Past it
// the cache starts again (the bubbles in view keep their own copies).
constexpr qsizetype kNamesKept = 4096;

}  // namespace

BubbleName bubbleName(const QString& name, const theme::TextStyle& style, double room, int lines)
{
    static QHash<QString, BubbleName> kept;
    const QString key = style.font.key() + QChar(0x1f) + QString::number(room) + QChar(0x1f) + QString::number(lines) +
                        QChar(0x1f) + name;
    if (const auto found = kept.constFind(key); found != kept.cend()) return *found;

    const QStringList broken = theme::Tx(name, style, theme::TxOptions(lines, Qt::AlignHCenter)).lines(room);
    BubbleName shown;
    shown.shown = broken.join(QChar::LineSeparator);
    const QFontMetricsF metrics(style.font);
    shown.height = metrics.height() * double(broken.size());
    for (const QString& line : broken) shown.width = std::max(shown.width, metrics.horizontalAdvance(line));
    shown.text.setTextFormat(Qt::PlainText);
    shown.text.setTextOption(QTextOption(Qt::AlignHCenter));
    // A hair wider than the widest line, so the lines break only where given.
    shown.text.setTextWidth(shown.width + 1);
    shown.text.setText(shown.shown);
    // Laid out when first drawn, for the scale it is drawn at: a layout made
    // here for another scale (any screen of more than one pixel per point)
    // would be made again there. Copies share that layout.
    shown.text.setPerformanceHint(QStaticText::AggressiveCaching);
    if (kept.size() >= kNamesKept) kept.clear();
    kept.insert(key, shown);
    return shown;
}

}  // namespace library
