#include "pages/now_playing/lyric_column.h"

#include <algorithm>

#include "pages/now_playing/lyric_heights.h"
#include "pages/now_playing/lyric_text.h"

namespace now_playing {

LyricColumn::LyricColumn(const QList<data::LyricLine>& lines)
{
    const LyricStyle main = mainStyle();
    const LyricStyle translation = translationStyle();
    measured_.reserve(lines.size());
    for (const data::LyricLine& line : lines) {
        Measured m;
        m.main = measure(line.text, main.size, main.weight, main.role, main.lineHeight);
        if (!line.translation.isEmpty())
            m.translation = measure(line.translation, translation.size, translation.weight, translation.role,
                                    translation.lineHeight);
        measured_ << m;
    }
}

double LyricColumn::heightOf(qsizetype i, qsizetype current) const
{
    const Measured& m = measured_.at(i);
    const bool isCurrent = i == current;
    double h = isCurrent ? m.main : m.main * kMainRest;
    if (m.translation) h += kTranslationGap + (isCurrent ? *m.translation : *m.translation * kTranslationRest);
    return h;
}

QList<double> LyricColumn::topsFor(qsizetype current) const
{
    QList<double> tops;
    tops.reserve(measured_.size());
    double top = 0;
    for (qsizetype i = 0; i < measured_.size(); ++i) {
        tops << top;
        top += heightOf(i, current) + kGap;
    }
    return tops;
}

LyricBounds LyricBounds::of(const QList<double>& flatTops, double height)
{
    LyricBounds b;
    b.anchor = kAnchorShare * height;
    b.lower = -(kLowerShare * height + kLowerMargin);
    b.upper = flatTops.isEmpty() ? b.lower : std::max(b.lower, flatTops.last() - b.anchor);
    return b;
}

}  // namespace now_playing
