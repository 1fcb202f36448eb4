#pragma once

// Pictures made and dropped as albums pass the shelf ask for fresh pixel
// buffers of a few hundred KiB each; fresh pages cost a fault apiece on
// first touch, which in a frame adds up to milliseconds. Pictures taken from
// here write into buffers kept from pictures dropped before (up to a bound);
// a buffer comes back when the last image sharing it is gone.

#include <QImage>
#include <QSize>

namespace library {

// A premultiplied ARGB picture of the size (device px, ratio 1) whose
// pixels are left as they were: fill or overwrite them all. Null when the
// size is empty.
QImage pooledPicture(QSize pixels);

// What the pool keeps for later pictures now.
struct PixelPoolLoad {
    int buffers = 0;
    qsizetype bytes = 0;
};
PixelPoolLoad pixelPoolLoad();

}  // namespace library
