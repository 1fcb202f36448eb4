#include "pages/library/bubble_names.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QTextOption>
#include <algorithm>

#include "pages/library/cloud.h"
#include "ui/text.h"
#include "ui/text_limits.h"

namespace library {

namespace {

// Names kept at most: a few pages of a big cloud scrolled through. Past it
// the name seen longest ago goes, one at a time: dropping them all at once
// would free thousands of text layouts inside one frame (the bubbles in
// view keep their own copies).
constexpr qsizetype kNamesKept = 4096;

// What a shown name depends on. The font is compared by what it asks for,
// which costs far less than spelling out its key.
struct NameKey {
    QString name;
    QFont font;
    double room = 0;
    int lines = 0;

    bool operator==(const NameKey&) const = default;
};

size_t qHash(const NameKey& key, size_t seed = 0) { return qHashMulti(seed, key.name, key.font, key.room, key.lines); }

// The name broken into at most `lines` lines within `room`, and the widest
// line's width. A name that fits on one line is measured once, without the
// line breaker's own pass over it. A name longer than a line can hold goes
// to the line breaker, which cuts it before it is measured.
QStringList brokenName(const QString& name, const theme::TextStyle& style, const QFontMetricsF& metrics, double room,
                       int lines, double& widest)
{
    const QString trimmed = name.trimmed();
    const bool plain = !trimmed.contains(QLatin1Char('\n')) && !trimmed.contains(QChar::LineSeparator);
    if (plain && !style.tnum && trimmed.size() <= theme::kMaxLineChars) {
        widest = metrics.horizontalAdvance(trimmed);
        if (widest <= std::max(room, 1.0)) return {trimmed};
    }
    const QStringList broken = theme::Tx(name, style, theme::TxOptions(lines, Qt::AlignHCenter)).lines(room);
    widest = 0;
    for (const QString& line : broken) widest = std::max(widest, metrics.horizontalAdvance(line));
    return broken;
}

}  // namespace

double bubbleNameSize(int diameter) { return diameter >= 140 ? 15 : 13; }

theme::TextStyle bubbleNameStyle(int diameter)
{
    return theme::ts(bubbleNameSize(diameter), theme::Ts().w(700).f(theme::F::semi));
}

double bubbleNameRoom(int diameter) { return diameter + cloud::kSideGap; }

BubbleNameExtent bubbleNameExtent(const QString& name, int diameter)
{
    const theme::TextStyle style = bubbleNameStyle(diameter);
    const QFontMetricsF metrics(style.font);
    BubbleNameExtent extent;
    const QStringList broken =
        brokenName(name, style, metrics, bubbleNameRoom(diameter), kBubbleNameLines, extent.width);
    extent.lines = int(broken.size());
    extent.shown = broken.join(QChar::LineSeparator);
    extent.lineHeight = metrics.height();
    return extent;
}

namespace {

QCache<NameKey, BubbleName>& namesKept()
{
    static QCache<NameKey, BubbleName> kept(kNamesKept);
    return kept;
}

BubbleName keep(NameKey key, const QString& shown, double width, double height)
{
    BubbleName name{shown, width, height, {}};
    name.text.setTextFormat(Qt::PlainText);
    name.text.setTextOption(QTextOption(Qt::AlignHCenter));
    // A hair wider than the widest line, so the lines break only where given.
    name.text.setTextWidth(width + 1);
    name.text.setText(shown);
    // Laid out when first drawn, for the scale it is drawn at: a layout made
    // here for another scale (any screen of more than one pixel per point)
    // would be made again there. Copies share that layout.
    name.text.setPerformanceHint(QStaticText::AggressiveCaching);
    namesKept().insert(std::move(key), new BubbleName(name));
    return name;
}

}  // namespace

BubbleName bubbleName(const QString& name, const theme::TextStyle& style, double room, int lines, const QString& shown,
                      double width)
{
    NameKey key{name, style.font, room, lines};
    if (const BubbleName* found = namesKept().object(key)) return *found;
    const QFontMetricsF metrics(style.font);
    if (!shown.isEmpty()) {
        const double lineCount = double(shown.count(QChar::LineSeparator) + 1);
        return keep(std::move(key), shown, width, metrics.height() * lineCount);
    }
    double measured = 0;
    const QStringList broken = brokenName(name, style, metrics, room, lines, measured);
    return keep(std::move(key), broken.join(QChar::LineSeparator), measured, metrics.height() * double(broken.size()));
}

int _bubbleNamesKept() { return int(namesKept().size()); }

}  // namespace library
