#pragma once

// Page-sized scratch images kept between uses: the layer a page fades in
// through and the picture of the page it replaces. Made anew for every
// switch, their memory would be fresh each time, and this system hands out
// fresh memory slowly: the first frame of a fade stopped at a page fault for
// every few kilobytes of the page.

#include <QImage>
#include <QSize>
#include <memory>

namespace kept_layers {

// An image lent by this thread's keeper. It goes back to the keeper when the
// last copy of the loan goes; until then no one else is lent it.
class Loan {
public:
    Loan() = default;

    bool isNull() const { return !image_; }
    // What it holds is whatever its last user left: clear what is shown.
    QImage& image() const { return *image_; }

private:
    friend Loan borrow(QSize pixels, qreal ratio, QImage::Format format);
    explicit Loan(std::shared_ptr<QImage> image) : image_(std::move(image)) {}

    std::shared_ptr<QImage> image_;
};

// An image of `pixels` at `ratio` in `format`: one the keeper holds and no
// one uses, else a new one. The keeper holds on to at most a few unused
// images, those of the sizes asked for last.
Loan borrow(QSize pixels, qreal ratio, QImage::Format format = QImage::Format_ARGB32_Premultiplied);

// How many images this thread's keeper has made, and how many it holds now
// (lent or not). Tests read them.
int made();
int held();

}  // namespace kept_layers
