/*
 * Draws a cover's square and its mirror through the transform of the first side place and keeps
 * the results with the inputs they came from. makeTurned() sends both pictures through the same
 * transform by way of turnedPart(), which returns an image and the box it fills; fits() later
 * tells whether that copy still matches.
 */
#include "pages/coverflow/turned_copy.h"

#include <QTransform>

#include "pages/coverflow/cover_look.h"
#include "pages/coverflow/projected_copy.h"

namespace coverflow {

namespace {

// The column's part (the square or its mirror) drawn from a picture through
// the first side place's transform into a fresh image of the device px it
// covers.
QImage turnedPart(const QImage& picture, const QRectF& inColumn, const QTransform& columnToBand, double ratio,
                  bool smooth, QRect& box, const std::function<void()>& between)
{
    if (picture.isNull()) {
        box = QRect();
        return {};
    }
    // Scales first, then moves: a 400 px wide picture on a 487.2 wide square is scaled by 1.218.
    const QTransform toColumn =
        QTransform::fromScale(inColumn.width() / picture.width(), inColumn.height() / picture.height()) *
        QTransform::fromTranslate(inColumn.left(), inColumn.top());
    const QTransform toDevice = toColumn * columnToBand * QTransform::fromScale(ratio, ratio);
    // Rounded outward, so px touched only in part still have room; the shift by the box's corner
    // below brings its px to the image's origin.
    box = toDevice.mapRect(QRectF(picture.rect())).toAlignedRect();
    QImage out(box.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    drawProjected(out, out.rect(), picture, toDevice * QTransform::fromTranslate(-box.left(), -box.top()), 1.0, smooth,
                  0, between);
    return out;
}

}  // namespace

bool TurnedCopy::fits(const QImage& faceImage, const QImage& mirrorImage, int s, const StageMetrics& m, double r) const
{
    // `smooth` is not compared: a rough copy still fits, and the caller decides whether it will
    // do.
    return side == s && face == faceImage.cacheKey() && mirror == mirrorImage.cacheKey() && cover == m.side &&
           distance == m.distance && sideOffset == m.sideOffset && sideDepth == m.sideDepth && lift == m.lift &&
           ratio == r;
}

TurnedCopy makeTurned(const QImage& face, const QImage& mirror, int side, const StageMetrics& m, double ratio,
                      bool smooth, const std::function<void()>& between)
{
    TurnedCopy t;
    t.face = face.cacheKey();
    t.mirror = mirror.cacheKey();
    t.side = side;
    t.cover = m.side;
    t.distance = m.distance;
    t.sideOffset = m.sideOffset;
    t.sideDepth = m.sideDepth;
    t.lift = m.lift;
    t.ratio = ratio;
    t.smooth = smooth;
    // The inputs are recorded before this return, so an empty copy also fits them.
    if (face.isNull() || m.side <= 0) return t;
    const QTransform columnToBand = CoverLook::at(side, m).transform(m, 0);
    const double d = m.side;
    t.faceTurned = turnedPart(face, QRectF(0, 0, d, d), columnToBand, ratio, smooth, t.faceBox, between);
    t.mirrorTurned =
        turnedPart(mirror, QRectF(0, d, d, d * kMirrorShare), columnToBand, ratio, smooth, t.mirrorBox, between);
    return t;
}

}  // namespace coverflow
