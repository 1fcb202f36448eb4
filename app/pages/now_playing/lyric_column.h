#pragma once

// The lyric lines as a column: the measured height of each line's text and
// translation, the height a line takes when it is current or at rest, and
// the top of every line. Also where a column stands in a pane of a height:
// the anchor of the current line and how far a manual scroll may go.

#include <QList>
#include <optional>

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
    // Measures every line through the height cache.
    explicit LyricColumn(const QList<data::LyricLine>& lines);
    explicit LyricColumn(QList<Measured> measured) : measured_(std::move(measured)) {}

    qsizetype size() const { return measured_.size(); }
    bool isEmpty() const { return measured_.isEmpty(); }
    const Measured& at(qsizetype i) const { return measured_.at(i); }

    // Line i's height while `current` is the enlarged line (-1: none is).
    double heightOf(qsizetype i, qsizetype current) const;
    // The top of every line, the first at 0.
    QList<double> topsFor(qsizetype current) const;

private:
    QList<Measured> measured_;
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

    // flatTops: the tops with no line enlarged.
    static LyricBounds of(const QList<double>& flatTops, double height);
};

}  // namespace now_playing
