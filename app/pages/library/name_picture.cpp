#include "pages/library/name_picture.h"

#include <algorithm>
#include <cmath>

#include "pages/library/pixel_pool.h"
#include "ui/device_pixels.h"
#include "ui/kept_picture.h"
#include "ui/theme.h"

namespace library {

namespace {

// Room kept around the text for glyphs that reach past its box.
constexpr double kMarginPx = 3;

}  // namespace

void NamePicture::paint(QPainter& painter, QPointF at, const QStaticText& text, const QFont& font, QSizeF box,
                        const QColor& ink)
{
    if (painter.deviceTransform().type() > QTransform::TxScale || painter.transform().type() > QTransform::TxTranslate) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawStaticText(at, text);
        return;
    }
    const double ratio = device_pixels::ratioOf(painter);
    // Where the text starts on the device, split into whole pixels and the
    // part between two: the picture keeps the part, so its glyphs fall on the
    // pixels they would fall on when drawn straight.
    const QPointF device = painter.deviceTransform().map(at);
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    const QPointF offset = device - whole;
    const double margin = std::ceil(kMarginPx * ratio);
    const QColor ground = QColor::fromRgba(theme::P.bg);
    if (picture_.isNull() || ink_ != ink.rgba() || ground_ != ground.rgba() || ratio_ != ratio || offset_ != offset) {
        const QSize pixels(int(std::ceil(box.width() * ratio + 2 * margin)) + 1,
                           int(std::ceil(box.height() * ratio + 2 * margin)) + 1);
        // Bubbles come and go by the dozen when the cloud jumps: the pixels
        // come from the pool instead of fresh pages.
        picture_ = drawnOnto(pooledPicture(pixels), ratio, [&](QPainter& q) {
            q.fillRect(QRectF(QPointF(), QSizeF(pixels) / ratio), ground);
            q.setFont(font);
            q.setPen(ink);
            q.drawStaticText((QPointF(margin, margin) + offset) / ratio, text);
        });
        liftOffGround(picture_, ground, ink);
        ink_ = ink.rgba();
        ground_ = ground.rgba();
        ratio_ = ratio;
        offset_ = offset;
    }
    painter.drawImage(painter.deviceTransform().inverted().map(whole - QPointF(margin, margin)), picture_);
}

void liftOffGround(QImage& picture, const QColor& ground, const QColor& ink)
{
    const int g[3] = {ground.red(), ground.green(), ground.blue()};
    const int k[3] = {ink.red(), ink.green(), ink.blue()};
    int channel = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(k[c] - g[c]) > std::abs(k[channel] - g[channel])) channel = c;
    const int span = k[channel] - g[channel];
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = line[x];
            const int value = channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
            // The ink's own alpha is in its share already.
            const int a =
                span == 0 ? 0 : std::clamp(int(std::lround((value - g[channel]) * 255.0 / span)), 0, 255);
            line[x] = qRgba((k[0] * a + 127) / 255, (k[1] * a + 127) / 255, (k[2] * a + 127) / 255, a);
        }
    }
}

}  // namespace library
