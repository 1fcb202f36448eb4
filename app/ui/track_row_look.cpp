/*
 * Measures a text style's line and places a row's title and names from two such measures, writing
 * the results into the look.
 */
#include "ui/track_row_look.h"

#include <QFontMetricsF>
#include <cmath>

#include "ui/text.h"

namespace track_row {

double lineHeightOf(const theme::TextStyle& style) { return theme::Tx(QString(), style).lineHeight(); }

double baselineBelowTop(const theme::TextStyle& style)
{
    const QFontMetricsF metrics(style.font);
    return (lineHeightOf(style) - metrics.height()) / 2 + metrics.ascent();
}

double stackAsTextViews(Look& look, NamesLine names)
{
    const double titleHeight = lineHeightOf(look.title);
    const double namesHeight = lineHeightOf(look.names);
    const double top = (look.height - titleHeight - look.titleGap - namesHeight) / 2;
    look.titleBaseline = top + baselineBelowTop(look.title);
    const double below = top + titleHeight + look.titleGap;
    // For a view of its own, a place of 30.4 and a line height of 17.5 give 30 + (18 - 17.5) / 2 =
    // 30.25.
    look.namesTop =
        names == NamesLine::painted ? below : std::round(below) + (std::ceil(namesHeight) - namesHeight) / 2;
    return top;
}

}  // namespace track_row
