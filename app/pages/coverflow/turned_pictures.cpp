#include "pages/coverflow/turned_pictures.h"

#include <cmath>
#include <numbers>

namespace coverflow {

bool TurnedPictures::addLayers(QList<StageLayer>& layers, int key, const CoverPicture& picture, const CoverLook& look,
                               const StageMetrics& m, double stageWidth, double ratio, const QTransform& bandToDevice,
                               bool smooth, int& rebuilds)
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
    const auto place = [&](const QImage& image, const QRect& box, double opacity, double shade) {
        if (image.isNull()) return;
        // The picture's px, stretched sideways by k about the pole, onto the band.
        const double left = stageWidth / 2 + pole + k * (box.left() / ratio - pole);
        const QTransform toBand(k / ratio, 0, 0, 1 / ratio, left, box.top() / ratio);
        layers.append({image, toBand * bandToDevice, opacity, smooth, shade});
    };
    place(e.faceTurned, e.faceBox, 1, look.shade);
    place(e.mirrorTurned, e.mirrorBox, look.mirror, 0);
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
