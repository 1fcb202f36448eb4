#include "pages/coverflow/turned_pictures.h"

#include <cmath>
#include <numbers>

#include "pages/coverflow/projected_copy.h"

namespace coverflow {

bool TurnedPictures::draw(QPainter& p, int key, const CoverPicture& picture, const CoverLook& look,
                          const StageMetrics& m, double stageWidth, double ratio, bool smooth, int& rebuilds)
{
    if (picture.face.isNull()) return true;
    const int s = look.side > 0 ? 1 : -1;
    TurnedCopy& e = entries_[key * 2 + (s > 0 ? 1 : 0)];
    const bool fresh = e.fits(picture.face, picture.mirror, s, m, ratio);
    bool waited = false;
    if (!fresh || (smooth && !e.smooth)) {
        const TurnedCopy& made = picture.turned[s > 0 ? 1 : 0];
        if (made.fits(picture.face, picture.mirror, s, m, ratio) && (made.smooth || !smooth)) {
            e = made;
        } else if (!fresh || rebuilds > 0) {
            // A rough picture still serves while its turn to be made smooth waits.
            if (fresh) --rebuilds;
            e = makeTurned(picture.face, picture.mirror, s, m, ratio, smooth);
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
    if (look.shade > 0) {
        // Laid into a copy instead of filled over the outline: a translucent
        // fill of that size is many times slower.
        if (e.shadedFor != look.shade || e.faceShaded.isNull()) {
            shadeCopy(e.faceShaded, e.faceTurned, look.shade);
            e.shadedFor = look.shade;
        }
        place(e.faceShaded, e.faceBox, 1);
    } else {
        place(e.faceTurned, e.faceBox, 1);
    }
    // Faded into a kept copy too: a stretched copy drawn with opacity takes
    // the painter's slow path.
    if (!e.mirrorTurned.isNull() && (e.fadedFor != look.mirror || e.mirrorFaded.isNull())) {
        shadeCopy(e.mirrorFaded, e.mirrorTurned, 0, look.mirror);
        e.fadedFor = look.mirror;
    }
    place(e.mirrorFaded, e.mirrorBox, 1);
    p.setOpacity(1);
    return !waited;
}

bool TurnedPictures::keepOnly(const QList<int>& keys)
{
    bool any = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (keys.contains(it.key() / 2)) {
            ++it;
            continue;
        }
        retired_.append(std::move(it.value()));
        it = entries_.erase(it);
        any = true;
    }
    return any;
}

}  // namespace coverflow
