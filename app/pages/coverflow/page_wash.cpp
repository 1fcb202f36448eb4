/*
 * Paints the page's vertical wash from the colour and height given by setLook(), which has to come
 * first. Direct painting and the cached column both go through paint(), so they share one gradient
 * and one start of the black. A change of look only marks the column stale; it is redrawn when
 * next asked for.
 */
#include "pages/coverflow/page_wash.h"

#include <algorithm>
#include <cmath>

#include "pages/coverflow/theme_coverflow_tokens.h"
#include "ui/motion.h"

namespace coverflow {

namespace coverflow_look = theme::coverflow;

void PageWash::setLook(std::optional<QColor> deep, int height)
{
    if (deep == deep_ && height == height_) return;
    deep_ = deep;
    height_ = height;
    columnFresh_ = false;
}

// Spans the full page height rather than the painted rows, so a partial repaint gets the same
// colours as a full one.
QLinearGradient PageWash::gradient() const
{
    QLinearGradient wash(0, 0, 0, height_);
    if (deep_) {
        wash.setColorAt(0, *deep_);
        wash.setColorAt(coverflow_look::washMiddle,
                        motion::lerp(*deep_, coverflow_look::stage, coverflow_look::deepToBlack));
        wash.setColorAt(coverflow_look::washBlack, coverflow_look::stage);
    } else {
        wash.setColorAt(0, coverflow_look::idleTop);
        wash.setColorAt(coverflow_look::idleBlack, coverflow_look::stage);
    }
    wash.setColorAt(1, coverflow_look::stage);
    return wash;
}

int PageWash::plainTop() const
{
    const double share = deep_ ? coverflow_look::washBlack : coverflow_look::idleBlack;
    // Rounded up so that the row holding the stop still belongs to the gradient: a share of 0.5 of
    // 601 rows gives 301.
    return std::clamp(int(std::ceil(share * height_)), 0, height_);
}

void PageWash::paint(QPainter& p, int width, int top, int bottom) const
{
    bottom = std::min(bottom, height_);
    if (top >= bottom) return;
    // A deep colour that lets light through lies on the black.
    if (deep_ && deep_->alpha() < 255) p.fillRect(QRect(0, top, width, bottom - top), coverflow_look::stage);
    // Below its last colour stop the wash is plain black, which is cheaper
    // to lay as such.
    const int plain = std::clamp(plainTop(), top, bottom);
    if (plain > top) p.fillRect(QRect(0, top, width, plain - top), gradient());
    if (bottom > plain) p.fillRect(QRect(0, plain, width, bottom - plain), coverflow_look::stage);
}

const QImage& PageWash::column(double ratio)
{
    const int rows = int(std::ceil(height_ * ratio));
    if (columnFresh_ && column_.devicePixelRatio() == ratio && column_.height() == rows) return column_;
    // At least one row, since a painter cannot open on an image of no size.
    column_ = QImage(1, std::max(1, rows), QImage::Format_ARGB32_Premultiplied);
    column_.setDevicePixelRatio(ratio);
    // A height of 601 at ratio 1.5 needs 902 rows but covers only 901.5, so the last row needs
    // this black beneath it.
    column_.fill(coverflow_look::stage);
    QPainter q(&column_);
    paint(q, 1, 0, height_);
    columnFresh_ = true;
    return column_;
}

}  // namespace coverflow
