#include "pages/coverflow/turned_pictures.h"

#include <cmath>
#include <numbers>

#include "pages/coverflow/projected_copy.h"

namespace coverflow {

namespace {

// The column's part (the square or its mirror) drawn from a picture through
// the canonical transform into a fresh image of the device px it covers.
QImage turned(const QImage& picture, const QRectF& inColumn, const QTransform& columnToBand, double ratio, bool smooth,
              QRect& box)
{
    if (picture.isNull()) {
        box = QRect();
        return {};
    }
    const QTransform toColumn =
        QTransform::fromScale(inColumn.width() / picture.width(), inColumn.height() / picture.height()) *
        QTransform::fromTranslate(inColumn.left(), inColumn.top());
    const QTransform toDevice = toColumn * columnToBand * QTransform::fromScale(ratio, ratio);
    box = toDevice.mapRect(QRectF(picture.rect())).toAlignedRect();
    QImage out(box.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    drawProjected(out, out.rect(), picture, toDevice * QTransform::fromTranslate(-box.left(), -box.top()), 1.0, smooth);
    return out;
}

}  // namespace

bool TurnedPictures::draw(QPainter& p, int key, const CoverPicture& picture, const CoverLook& look,
                          const StageMetrics& m, double stageWidth, double ratio, bool smooth, int& rebuilds)
{
    if (picture.face.isNull()) return true;
    const int s = look.side > 0 ? 1 : -1;
    Entry& e = entries_[key * 2 + (s > 0 ? 1 : 0)];
    const bool fresh = e.face == picture.face.cacheKey() && e.mirror == picture.mirror.cacheKey() && e.side == m.side &&
                       e.distance == m.distance && e.sideOffset == m.sideOffset && e.sideDepth == m.sideDepth &&
                       e.lift == m.lift && e.ratio == ratio;
    bool waited = false;
    if (!fresh || (smooth && !e.smooth)) {
        // A rough picture still serves while its turn to be made smooth waits.
        if (!fresh || rebuilds > 0) {
            if (fresh) --rebuilds;
            const CoverLook first = CoverLook::at(s, m);
            const QTransform columnToBand = first.transform(m, 0);
            const double d = m.side;
            e.faceTurned = turned(picture.face, QRectF(0, 0, d, d), columnToBand, ratio, smooth, e.faceBox);
            e.mirrorTurned =
                turned(picture.mirror, QRectF(0, d, d, d * kMirrorShare), columnToBand, ratio, smooth, e.mirrorBox);
            e.face = picture.face.cacheKey();
            e.mirror = picture.mirror.cacheKey();
            e.side = m.side;
            e.distance = m.distance;
            e.sideOffset = m.sideOffset;
            e.sideDepth = m.sideDepth;
            e.lift = m.lift;
            e.ratio = ratio;
            e.smooth = smooth;
        } else {
            waited = true;
        }
    }

    // A column's band x is c/a + K / w for the cover's divisor w = a u + b;
    // moving the cover out changes only K, so x scales about c/a.
    const double theta = look.angle * std::numbers::pi / 180;
    const double c = std::cos(theta);
    const double a = -s * std::sin(theta) / m.distance;
    const double b = 1 + look.z / m.distance;
    const double pole = c / a;
    const double k = (s * look.x - c * b / a) / (s * m.sideOffset - c * b / a);
    const auto place = [&](const QImage& image, const QRect& box, double opacity) {
        if (image.isNull()) return;
        const double left = stageWidth / 2 + pole + k * (box.left() / ratio - pole);
        p.setOpacity(opacity);
        p.drawImage(QRectF(left, box.top() / ratio, k * box.width() / ratio, box.height() / ratio), image,
                    QRectF(image.rect()));
    };
    place(e.faceTurned, e.faceBox, 1);
    place(e.mirrorTurned, e.mirrorBox, look.mirror);
    p.setOpacity(1);
    return !waited;
}

void TurnedPictures::keepOnly(const QList<int>& keys)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (keys.contains(it.key() / 2))
            ++it;
        else
            it = entries_.erase(it);
    }
}

}  // namespace coverflow
