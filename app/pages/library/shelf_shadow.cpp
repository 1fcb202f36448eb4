/*
 * Paints a rounded box's shadow into a transparent picture and keeps the two most recently used,
 * matched by exact scale and ratio. A request looks among the kept pictures first and otherwise
 * makes and keeps one on the spot; a caller may also make it on another thread and hand it over.
 * The kept list has no lock and make never touches it, so ready, keep and picture belong on one
 * thread.
 */
#include "pages/library/shelf_shadow.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <list>

#include "pages/library/center_shelf.h"
#include "pages/library/theme_shelf_tokens.h"
#include "ui/shadow_painter.h"

namespace library::shelf_shadow {

namespace {

constexpr std::size_t kKept = 2;

struct Kept {
    double scale = 0;
    double ratio = 0;
    QImage picture;
};

// Most recently asked first.
std::list<Kept>& kept()
{
    static std::list<Kept> pictures;
    return pictures;
}

std::list<Kept>::iterator find(double scale, double ratio)
{
    auto& pictures = kept();
    return std::find_if(pictures.begin(), pictures.end(),
                        [&](const Kept& k) { return k.scale == scale && k.ratio == ratio; });
}

}  // namespace

QImage make(double scale, double ratio)
{
    const double s = scale;
    const QSizeF box(ShelfItemSize::width(1, 0) * s, ShelfItemSize::height(1) * s);
    const double reach = kReach * s;
    const QSize size = pixels(scale, ratio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(theme::colors::clear);
    QPainter q(&image);
    q.setRenderHint(QPainter::Antialiasing);
    // Only its rim is ever copied out: the middle, most of its pixels, is
    // left unpainted. The hole keeps a logical px off the rim so that
    // rounding at any ratio never reaches into it.
    const int edge = rim(size, s, ratio);
    // From device to logical px: at scale 1 and ratio 2 an uncapped rim is 168 * 2 + 4 = 340
    // device px, so the hole starts at 170 + 1 = 171.
    const int from = int(std::ceil(edge / ratio)) + 1;
    const QRect full(0, 0, int(std::ceil(size.width() / ratio)), int(std::ceil(size.height() / ratio)));
    const QRect hole(QPoint(from, from), QPoint(int(std::floor((size.width() - edge) / ratio)) - 2,
                                                int(std::floor((size.height() - edge) / ratio)) - 2));
    // In a small picture the capped rims meet and the hole comes out invalid; then nothing is
    // clipped and the whole shadow is painted.
    if (hole.isValid()) q.setClipRegion(QRegion(full).subtracted(QRegion(hole)));
    const double radius = (theme::shelf::radiusGrowth + theme::shelf::radiusBase) * s;
    theme::drawShadowOnAnyThread(
        q, QRectF(QPointF(reach, reach), box), radius,
        theme::BoxShadow(theme::withAlpha(theme::shelf::shadow, float(theme::shelf::shadowAlpha)), QPointF(), kBlur * s,
                         kSpread * s));
    return image;
}

QSize pixels(double scale, double ratio)
{
    const QSizeF box(ShelfItemSize::width(1, 0) * scale, ShelfItemSize::height(1) * scale);
    const double reach = kReach * scale;
    return {int(std::ceil((box.width() + 2 * reach) * ratio)), int(std::ceil((box.height() + 2 * reach) * ratio))};
}

int rim(QSize pixels, double scale, double ratio)
{
    // Capped at half of each side, so that opposite rims of a small picture do not overlap.
    return std::min(
        {int(std::ceil((kReach + kEdgeFrom) * scale * ratio)) + 4, pixels.width() / 2, pixels.height() / 2});
}

bool ready(double scale, double ratio) { return find(scale, ratio) != kept().end(); }

void keep(double scale, double ratio, QImage made)
{
    auto& pictures = kept();
    if (const auto it = find(scale, ratio); it != pictures.end()) pictures.erase(it);
    pictures.push_front({scale, ratio, std::move(made)});
    if (pictures.size() > kKept) pictures.pop_back();
}

const QImage& picture(double scale, double ratio)
{
    auto& pictures = kept();
    if (const auto it = find(scale, ratio); it != pictures.end()) {
        // Moves the entry to the front without copying it, which leaves references to it valid;
        // one ends when its entry is replaced or pushed out.
        pictures.splice(pictures.begin(), pictures, it);
        return pictures.front().picture;
    }
    keep(scale, ratio, make(scale, ratio));
    return pictures.front().picture;
}

}  // namespace library::shelf_shadow
