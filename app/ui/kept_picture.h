#pragma once

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cmath>
#include <utility>

#include "ui/device_pixels.h"
#include "ui/theme_tokens.h"

// `picture` cleared, set to `ratio` and drawn into through `draw` with
// smoothed edges.
template <typename Picture, typename Draw>
Picture drawnOnto(Picture picture, double ratio, Draw&& draw)
{
    picture.setDevicePixelRatio(ratio);
    picture.fill(theme::colors::clear);
    QPainter q(&picture);
    q.setRenderHint(QPainter::Antialiasing);
    draw(q);
    q.end();
    return picture;
}

// A clear picture of `pixels` device px at `ratio`, drawn into through `draw`.
template <typename Draw>
QPixmap drawnPicture(QSize pixels, double ratio, Draw&& draw)
{
    return drawnOnto(QPixmap(pixels), ratio, std::forward<Draw>(draw));
}

// The same as an image whose px can be read (premultiplied).
template <typename Draw>
QImage drawnImage(QSize pixels, double ratio, Draw&& draw)
{
    return drawnOnto(QImage(pixels, QImage::Format_ARGB32_Premultiplied), ratio, std::forward<Draw>(draw));
}

// Where a picture of a widget lies under a painter: the painter's ratio, the
// widget's device px, and the key of a picture of them with `look`.
struct PicturePlace {
    double ratio = 1;
    QSize pixels;
    QString key;
};

inline PicturePlace picturePlace(const QPainter& p, const QWidget& widget, const QString& look)
{
    PicturePlace place;
    place.ratio = device_pixels::ratioOf(p);
    place.pixels = QSize(int(std::ceil(widget.width() * place.ratio)), int(std::ceil(widget.height() * place.ratio)));
    place.key =
        QStringLiteral("%1:%2:%3:").arg(place.pixels.width()).arg(place.pixels.height()).arg(place.ratio) + look;
    return place;
}

// A widget's drawing kept as one picture of its size at the painter's ratio,
// drawn again only when its look changes, and copied on every other paint
// (the shelf moves its buttons every frame without changing how they look).
class KeptPicture {
public:
    // Lays the picture down at the widget's origin with `opacity`, first
    // drawing it anew through `draw` when `look`, the size or the ratio changed.
    template <typename Draw>
    void paint(QPainter& p, const QWidget& widget, const QString& look, double opacity, Draw&& draw)
    {
        const PicturePlace place = picturePlace(p, widget, look);
        if (place.pixels.isEmpty()) return;
        if (picture_.isNull() || place.key != key_) {
            picture_ = drawnPicture(place.pixels, place.ratio, draw);
            key_ = place.key;
        }
        p.setOpacity(opacity);
        p.drawPixmap(QPointF(0, 0), picture_);
    }

    void forget() { picture_ = QPixmap(); }

private:
    QPixmap picture_;
    QString key_;
};

// Drawings many widgets share (each album the shelf passes has buttons of its
// own, which mostly look alike): one picture per look, size and ratio, kept
// for all of them, the least used dropped first.
class SharedPictures {
public:
    explicit SharedPictures(int keep) : made_(keep) {}

    // As KeptPicture::paint; `look` must name everything `draw` depends on.
    template <typename Draw>
    void paint(QPainter& p, const QWidget& widget, const QString& look, double opacity, Draw&& draw)
    {
        const PicturePlace place = picturePlace(p, widget, look);
        if (place.pixels.isEmpty()) return;
        const QPixmap* picture = made_.object(place.key);
        if (!picture) {
            auto* drawn = new QPixmap(drawnPicture(place.pixels, place.ratio, draw));
            picture = drawn;
            made_.insert(place.key, drawn);
        }
        p.setOpacity(opacity);
        p.drawPixmap(QPointF(0, 0), *picture);
    }

    int count() const { return int(made_.count()); }

private:
    QCache<QString, QPixmap> made_;
};
