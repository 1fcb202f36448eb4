#pragma once

// Where the albums of the shelf stand: side by side on the bottom edge with
// a 4 px gap, the fractional position p in the middle of the box.

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace library {

struct CenterShelf {
    static constexpr double kGap = 4;
    // How far one album of a one-album shelf moves per unit of position.
    static constexpr double kSingleStep = 48;

    // The x in the row of items that position p stands at; beyond the ends it
    // runs on along the last two items (a drag may overshoot).
    static double centreOf(const QList<QSizeF>& sizes, double p);
    // The rectangle of every item in a box of the size.
    static QList<QRectF> place(const QList<QSizeF>& sizes, double p, QSizeF box);
};

// The shelf item's size for a focus f (0 spine, 1 face-out) and spine width a.
struct ShelfItemSize {
    static double height(double f) { return 512 + 36 * f; }
    static double width(double f, double spine);
    // Both margins included.
    static QSizeF outer(double f, double spine);
};

// The focus of album i at shelf position `value`.
double shelfFocus(int i, double value);

// A long shelf's albums along their row: where each one starts while none
// faces out, made once per list, from which the albums in view at a position
// are placed without going through the others.
class ShelfRow {
public:
    ShelfRow() = default;
    // The spine width of every album, in order.
    explicit ShelfRow(QList<double> spines);

    qsizetype size() const { return spines_.size(); }

    // The albums in view at position p in a box: the first one's index and
    // each one's rectangle, as CenterShelf::place gives them.
    struct InView {
        int first = 0;
        QList<QRectF> rects;
    };
    InView inView(double p, QSizeF box) const;

private:
    QSizeF sizeAt(int i, double p) const;
    // Where album i starts, the albums before it at their sizes for p.
    double startAt(int i, double p) const;

    QList<double> spines_;
    // The start of each album while none faces out, and the row's end.
    QList<double> restStarts_;
};

}  // namespace library
