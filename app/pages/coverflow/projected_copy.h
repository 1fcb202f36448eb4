#pragma once

// A picture copied through a perspective that keeps vertical lines vertical
// (a cover turned about its vertical axis), done here instead of through the
// painter's general projective path, which costs several times more per
// pixel: each target column reads one source column, whose rows follow the
// target rows linearly.

#include <QImage>
#include <QRect>
#include <QTransform>
#include <functional>
#include <vector>

namespace coverflow {

// 32-bit premultiplied pixels drawn into by our own loops: several threads
// may draw into disjoint parts of one set at once.
struct PixelsToDraw {
    quint32* bits = nullptr;
    // In pixels.
    qsizetype stride = 0;
    QSize size;

    // The pixels of `image` as the painter drawing into it holds them (no
    // copy is made of a shared image).
    static PixelsToDraw of(QImage& image);
};

// `source` (premultiplied or opaque 32-bit) to be drawn over a target of
// `targetSize` (premultiplied 32-bit): `map` takes source pixel coordinates to
// target pixel coordinates. Target pixels whose centre maps inside the source
// are drawn (no edge smoothing, as a painter's copy without antialiasing),
// `smooth` reads between texels, else the nearest one. Only pixels inside
// `clip` change. `shade` lays black of that alpha over the source's pixels
// first, then the result is laid at `opacity`.
class ProjectedCopy {
public:
    ProjectedCopy(QSize targetSize, const QRect& clip, const QImage& source, const QTransform& map, double opacity,
                  bool smooth, double shade = 0);

    // The target px it may change.
    const QRect& area() const { return area_; }
    // The target columns it covers outright on every row from `top` to
    // `bottom` (inclusive): an opaque picture laid at full opacity, there on
    // each of those rows. False when there are none.
    bool coversColumns(int top, int bottom, int& left, int& right) const;
    // Draws its target rows from `top` to `bottom` (inclusive). Copies of
    // other rows may be drawn at the same time.
    void drawRows(const PixelsToDraw& target, int top, int bottom) const;
    // Draws all of it at once (no other copy draws into the target
    // meanwhile); a long copy calls `between` between its pieces.
    void drawAll(const PixelsToDraw& target, const std::function<void()>& between = {}) const;

    // One target column: the source column (texel and share of the next
    // one) and the rows drawn, with the source row in 16.16 fixed point.
    struct Column {
        int x0 = 0;
        int x1 = 0;
        quint32 tx = 0;
        int first = 0;
        int last = -1;
        qint64 row = 0;
        qint64 step = 0;
    };

private:
    void draw(const PixelsToDraw& target, int top, int bottom, bool byColumns, int fromColumn = 0,
              int toColumn = -1) const;
    void readExactTexelsNearest();

    QImage source_;
    QRect area_;
    std::vector<Column> columns_;
    // When every drawn column reads the same source rows (no perspective):
    // those rows, the drawn columns, and their texels side by side.
    bool uniform_ = false;
    Column rows_;
    int firstColumn_ = 0;
    int lastColumn_ = -1;
    std::vector<int> x0_;
    std::vector<int> x1_;
    std::vector<quint32> tx_;
    bool smooth_ = false;
    quint32 opaqueBits_ = 0;
    quint32 dim_ = 256;
    quint32 fade_ = 256;
};

void drawProjected(QImage& target, const QRect& clip, const QImage& source, const QTransform& map, double opacity,
                   bool smooth, double shade = 0, const std::function<void()>& between = {});

}  // namespace coverflow
