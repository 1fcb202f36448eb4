#include "pages/album/album_cover.h"

#include <QPainter>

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

QRectF AlbumCover::coverBox() const { return QRectF(kShadowRoom, kShadowRoom, kSide, kSide); }

QSize AlbumCover::sizeHint() const { return QSize(int(kSide) + 2 * kShadowRoom, int(kSide) + 2 * kShadowRoom); }

void AlbumCover::paintEvent(QPaintEvent*)
{
    if (width() < 1 || height() < 1) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = coverBox();
    theme::drawShadow(painter, box, theme::album::coverRadius, theme::album::coverShadow);
    theme::squircle(theme::album::coverRadius).fill(theme::album::coverPlaceholder).paint(painter, box);
    art_.paint(painter, box, theme::album::coverRadius);
}

}  // namespace album
