#pragma once

// Page-sized scratch images kept between uses: the layer a page fades in
// through, the picture of the page it replaces and a loading placeholder's
// bones. Made anew for every switch, their memory would be fresh each time,
// and this system hands out fresh memory slowly: the first frame of a fade
// stopped at a page fault for every few kilobytes of the page.

#include <QImage>
#include <QSize>
#include <memory>

namespace kept_layers {

// An image lent by this thread's keeper. Its memory goes back to the keeper
// when the last copy of the loan goes; until then no one else is lent it.
class Loan {
public:
    Loan() = default;

    bool isNull() const { return !lent_; }
    // Whether it holds an image of `pixels` at `ratio`.
    bool holds(QSize pixels, qreal ratio) const;
    // What it holds is whatever its last user left: clear what is shown.
    QImage& image() const;

private:
    friend Loan borrow(QSize pixels, qreal ratio, QImage::Format format);
    struct Lent;
    explicit Loan(std::shared_ptr<Lent> lent) : lent_(std::move(lent)) {}

    std::shared_ptr<Lent> lent_;
};

// An image of `pixels` at `ratio` in `format`, in memory the keeper holds and
// no one uses when it has enough of it, else in new memory. The keeper holds
// on to a few unused pieces, those used last.
Loan borrow(QSize pixels, qreal ratio, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// Has a worker thread take and touch the memory of `count` images of
// `pixels` and hands it to the interface thread's keeper through its event
// loop, unless the keeper holds that many pieces that large already: the
// first switch of a run then fills no fresh memory either. Does nothing on
// another thread.
void prepare(QSize pixels, int count);

// How many loans found no unused piece large enough, so that this thread's
// keeper took fresh memory for them, and how many pieces it holds now (lent
// or not). Tests read them.
int made();
int held();

}  // namespace kept_layers
