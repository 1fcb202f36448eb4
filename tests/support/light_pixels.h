#pragma once

#include <QImage>
#include <QRect>

// The share of light pixels (all three channels at 0xC0 or more) in a part of
// a picture, every second pixel each way: how much of Qt's light default
// ground shows where the dark theme should be.
inline double lightShare(const QImage& picture, const QRect& area)
{
    int light = 0;
    int all = 0;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            light += qRed(p) >= 0xC0 && qGreen(p) >= 0xC0 && qBlue(p) >= 0xC0;
            ++all;
        }
    }
    return all > 0 ? double(light) / all : 0;
}
