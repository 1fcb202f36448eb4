/*
 * Measures lyric lines and answers where each one stands. Both ways of measuring end in a list of
 * heights, from which the tops are summed once with no line enlarged; later queries take the
 * enlarged line as an argument and correct those stored tops, so a change of line rebuilds
 * nothing. Finding the visible lines is a binary search over these corrected positions, and the
 * scroll bounds are derived from the last stored top.
 */
#include "pages/now_playing/lyric_column.h"

#include <QtConcurrent>
#include <algorithm>
#include <vector>

#include "pages/now_playing/lyric_heights.h"
#include "pages/now_playing/lyric_text.h"

namespace now_playing {

namespace {

// Lines per piece of work when a long lyric is measured on the pool.
constexpr qsizetype kLinesPerPiece = 2000;

// The first index in [from, to) at which `reached` holds, `to` when it never
// does; `reached` holds from some index on.
template <typename Reached>
qsizetype firstWhere(qsizetype from, qsizetype to, Reached reached)
{
    // The answer stays within [from, to]: a hit keeps the middle as a candidate, a miss rules it
    // out.
    while (from < to) {
        const qsizetype middle = from + (to - from) / 2;
        if (reached(middle))
            to = middle;
        else
            from = middle + 1;
    }
    return from;
}

// The threads that help measure a long lyric, besides the one that asked: a
// quarter of the cores. With every core at it, the window's thread waited
// for one long enough to stall the window for a few frames.
class MeasuringPool : public QThreadPool {
public:
    MeasuringPool() { setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 4)); }
};

QThreadPool& measuringPool()
{
    // Shared by every call, so several lyrics measured at once still compete for the same few
    // threads.
    static MeasuringPool pool;
    return pool;
}

}  // namespace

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
    placeFlat();
}

LyricColumn::LyricColumn(QList<Measured> measured) : measured_(std::move(measured)) { placeFlat(); }

LyricColumn LyricColumn::measuredApart(const QList<data::LyricLine>& lines, const std::atomic_bool* stop)
{
    QList<Measured> measured(lines.size());
    // Taken once before the work starts: each piece writes its own elements through the raw
    // pointer, so no thread touches the list itself or makes it detach.
    Measured* out = measured.data();
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    // 4500 lines give [0, 2000), [2000, 4000) and [4000, 4500).
    for (qsizetype from = 0; from < lines.size(); from += kLinesPerPiece)
        pieces.emplace_back(from, std::min(lines.size(), from + kLinesPerPiece));
    // Blocks until all pieces have ended, which is what lets the lambda refer to the caller's
    // lines and the local list.
    QtConcurrent::blockingMap(&measuringPool(), pieces,
                              [&lines, out, stop](const std::pair<qsizetype, qsizetype>& piece) {
                                  // Looked at only as a piece begins; a piece already under way
                                  // measures its lines to the end.
                                  if (stop && stop->load()) return;
                                  const LyricStyle main = mainStyle();
                                  const LyricStyle translation = translationStyle();
                                  for (qsizetype i = piece.first; i < piece.second; ++i) {
                                      const data::LyricLine& line = lines.at(i);
                                      // Lays the text out directly because the height cache has no
                                      // lock and must not be reached from pool threads.
                                      out[i].main = LyricText(line.text, main).height();
                                      if (!line.translation.isEmpty())
                                          out[i].translation = LyricText(line.translation, translation).height();
                                  }
                              });
    return LyricColumn(std::move(measured));
}

void LyricColumn::placeFlat()
{
    flatTops_.resize(measured_.size());
    double top = 0;
    for (qsizetype i = 0; i < measured_.size(); ++i) {
        flatTops_[i] = top;
        // A line of 100 px without translation rests at 55 px, so the next top is 55 + 34 = 89 px
        // further down.
        top += heightOf(i, -1) + kGap;
    }
}

double LyricColumn::heightOf(qsizetype i, qsizetype current) const
{
    const Measured& m = measured_.at(i);
    const bool isCurrent = i == current;
    double h = isCurrent ? m.main : m.main * kMainRest;
    // The gap is not scaled: 100 px of text with 50 px of translation takes 55 + 8 + 40 = 103 px
    // at rest and 158 px when current.
    if (m.translation) h += kTranslationGap + (isCurrent ? *m.translation : *m.translation * kTranslationRest);
    return h;
}

double LyricColumn::topOf(qsizetype i, qsizetype current) const
{
    double top = flatTops_.at(i);
    // The lines below the enlarged one move down by what it grew.
    if (current >= 0 && current < i) top += heightOf(current, current) - heightOf(current, -1);
    return top;
}

QList<double> LyricColumn::topsFor(qsizetype current) const
{
    QList<double> tops;
    tops.reserve(measured_.size());
    for (qsizetype i = 0; i < measured_.size(); ++i) tops << topOf(i, current);
    return tops;
}

std::pair<qsizetype, qsizetype> LyricColumn::linesWithin(double top, double bottom, qsizetype current) const
{
    // Tops and bottoms both grow with the index, as the binary search requires. When no line is in
    // the band the second search stops at first, giving {first, first - 1}.
    const qsizetype count = measured_.size();
    const qsizetype first =
        firstWhere(0, count, [&](qsizetype i) { return topOf(i, current) + heightOf(i, current) >= top; });
    const qsizetype end = firstWhere(first, count, [&](qsizetype i) { return topOf(i, current) > bottom; });
    return {first, end - 1};
}

LyricBounds LyricBounds::of(const LyricColumn& column, double height)
{
    LyricBounds b;
    b.anchor = kAnchorShare * height;
    b.lower = -(kLowerShare * height + kLowerMargin);
    // In a short column the last top minus the anchor can fall below lower; the maximum keeps the
    // range from turning inside out.
    b.upper = column.isEmpty() ? b.lower : std::max(b.lower, column.lastFlatTop() - b.anchor);
    return b;
}

}  // namespace now_playing
