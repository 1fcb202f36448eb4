#pragma once

// The lyric lines as a column: the measured height of each line's text and
// translation, the height a line takes when it is current or at rest, and
// the top of every line. Also where a column stands in a pane of a height:
// the anchor of the current line and how far a manual scroll may go.

#include <QList>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "state/data.h"

namespace now_playing {

class LyricColumn {
public:
    // Below each line.
    static constexpr double kGap = 34;
    // Between a line's text and its translation.
    static constexpr double kTranslationGap = 8;
    // The scale of a line's text and translation when it is not current.
    static constexpr double kMainRest = 0.55;
    static constexpr double kTranslationRest = 0.8;

    struct Measured {
        // At full size.
        double main = 0;
        std::optional<double> translation;
    };

    LyricColumn() = default;
    // Measures every line through the height cache (on the main thread).
    explicit LyricColumn(const QList<data::LyricLine>& lines);
    explicit LyricColumn(QList<Measured> measured);

    // Measures every line without the height cache, on a few threads at
    // once: for lyrics too long to measure on the main thread. Safe to call
    // from any thread. Once `stop` is set the lines left are not measured
    // (their heights stay 0), and the column is of no use.
    static LyricColumn measuredApart(const QList<data::LyricLine>& lines, const std::atomic_bool* stop = nullptr);

    qsizetype size() const { return measured_.size(); }
    bool isEmpty() const { return measured_.isEmpty(); }
    const Measured& at(qsizetype i) const { return measured_.at(i); }

    // Line i's height while `current` is the enlarged line (-1: none is).
    double heightOf(qsizetype i, qsizetype current) const;
    // Line i's top while `current` is the enlarged line, the first at 0.
    double topOf(qsizetype i, qsizetype current) const;
    // The top of every line, the first at 0.
    QList<double> topsFor(qsizetype current) const;
    // The top of the last line with none enlarged (0 when there is none).
    double lastFlatTop() const { return flatTops_.isEmpty() ? 0.0 : flatTops_.last(); }
    // The lines from `from` to `to` (both included) whose box reaches into
    // the band from `top` to `bottom` of the column; from > to when none does.
    std::pair<qsizetype, qsizetype> linesWithin(double top, double bottom, qsizetype current) const;

private:
    void placeFlat();

    QList<Measured> measured_;
    // Every line's top with no line enlarged.
    QList<double> flatTops_;
};

// How a column stands in a pane of height H: the current line's top is held at
// the anchor (30 % of H); a manual scroll offset stays within lower..upper,
// which lets the first line come down to 8 % of H plus 24 px and the last go
// up to the anchor.
struct LyricBounds {
    static constexpr double kAnchorShare = 0.3;
    static constexpr double kLowerShare = 0.08;
    static constexpr double kLowerMargin = 24;

    double anchor = 0;
    double lower = 0;
    double upper = 0;

    static LyricBounds of(const LyricColumn& column, double height);
};

// Where the lines of a column stand in the pane in one layout: the line
// playing, whether the column is scrolled by hand (then no line is enlarged)
// and the scroll offset.
struct LyricPlacement {
    std::shared_ptr<const LyricColumn> column;
    qsizetype index = 0;
    bool manual = false;
    double offset = 0;

    bool has(qsizetype i) const { return column && i >= 0 && i < column->size(); }
    qsizetype enlarged() const { return manual ? -1 : index; }
    int distanceOf(qsizetype i) const { return int(std::abs(i - index)); }
    double topOf(qsizetype i) const { return column->topOf(i, enlarged()) - offset; }
    double heightOf(qsizetype i) const { return column->heightOf(i, enlarged()); }
    double emphasisOf(qsizetype i) const { return i == enlarged() ? 1.0 : 0.0; }
    // The lines whose box reaches into the band from `top` to `bottom` of
    // the pane; from > to when none does.
    std::pair<qsizetype, qsizetype> linesWithin(double top, double bottom) const
    {
        return column->linesWithin(top + offset, bottom + offset, enlarged());
    }
};

}  // namespace now_playing
