/*
 * Draws a cover of adjustable side in a widget padded for its shadow; the setters repaint only on
 * a real change, and the drawing takes its place from coverBox().
 */
#include "pages/album/album_cover.h"

#include <QPainter>
#include <cmath>

#include "pages/album/theme_album_tokens.h"
#include "ui/shadow_painter.h"

namespace album {

AlbumCover::AlbumCover(QString url, QWidget* parent) : QWidget(parent), art_(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    art_.setUrl(url);
}

void AlbumCover::setUrl(const QString& url)
{
    if (url == art_.url()) return;
    art_.setUrl(url);
    update();
}

void AlbumCover::setSide(double side)
{
    if (side == side_) return;
    side_ = side;
    updateGeometry();
    update();
}

QRectF AlbumCover::coverBox() const { return QRectF(kShadowRoom, kShadowRoom, side_, side_); }

QSize AlbumCover::sizeHint() const
{
    // Rounded up so that a fractional side is not cut: 350.4 gives 351, and with 96 on both sides
    // a widget of 543.
    const int side = int(std::ceil(side_));
    return QSize(side + 2 * kShadowRoom, side + 2 * kShadowRoom);
}

void AlbumCover::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = coverBox();
    theme::drawShadow(painter, box, theme::album::coverRadius, theme::album::coverShadow);
    // The placeholder lies over the shadow and under the picture, so it shows where no picture
    // covers it.
    theme::squircle(theme::album::coverRadius).fill(theme::album::coverPlaceholder).paint(painter, box);
    art_.paint(painter, box, theme::album::coverRadius);
}

}  // namespace album
