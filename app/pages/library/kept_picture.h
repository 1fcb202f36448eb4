#pragma once

#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cmath>

#include "pages/library/device_pixels.h"
#include "ui/theme_tokens.h"

namespace library {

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
        const double ratio = ratioOf(p);
        const QSize pixels(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
        if (pixels.isEmpty()) return;
        const QString key = QStringLiteral("%1:%2:%3:").arg(pixels.width()).arg(pixels.height()).arg(ratio) + look;
        if (picture_.isNull() || key != key_) {
            QPixmap picture(pixels);
            picture.setDevicePixelRatio(ratio);
            picture.fill(theme::colors::clear);
            QPainter q(&picture);
            q.setRenderHint(QPainter::Antialiasing);
            draw(q);
            q.end();
            picture_ = picture;
            key_ = key;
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
        const double ratio = ratioOf(p);
        const QSize pixels(int(std::ceil(widget.width() * ratio)), int(std::ceil(widget.height() * ratio)));
        if (pixels.isEmpty()) return;
        const QString key = QStringLiteral("%1:%2:%3:").arg(pixels.width()).arg(pixels.height()).arg(ratio) + look;
        const QPixmap* picture = made_.object(key);
        if (!picture) {
            auto* drawn = new QPixmap(pixels);
            drawn->setDevicePixelRatio(ratio);
            drawn->fill(theme::colors::clear);
            QPainter q(drawn);
            q.setRenderHint(QPainter::Antialiasing);
            draw(q);
            q.end();
            picture = drawn;
            made_.insert(key, drawn);
        }
        p.setOpacity(opacity);
        p.drawPixmap(QPointF(0, 0), *picture);
    }

    int count() const { return int(made_.count()); }

private:
    QCache<QString, QPixmap> made_;
};

}  // namespace library
