/*
 * Turns encoded bytes into an image in two layers. The plain functions read the header, refuse
 * oversized images, optionally scale down, and report failure as an error text beside a null
 * image. The coroutines run them on a worker and turn that null image into an ImageError.
 */
#include "covers/image_decoding.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

#include "covers/background_work.h"

namespace images {

Decoded decode(const QByteArray& bytes) { return decodeAtWidth(bytes, 0); }

Decoded decodeAtWidth(const QByteArray& bytes, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before any pixel is allocated; Qt's own
    // allocation limit still guards formats that do not say it up front.
    const QSize size = reader.size();
    // Widening to 64 bits keeps the product from overflowing int. At 4 bytes a pixel, 8192x8192 is
    // exactly the limit and passes. The original size counts, even when a smaller width is asked
    // for.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kDecodeLimitBytes)
        return {{}, QStringLiteral("image of %1x%2 pixels is too large").arg(size.width()).arg(size.height())};
    if (width > 0 && size.isValid() && size.width() > width) {
        // 3000x2000 at width 300 gives 200. 5000x2 at width 100 rounds to 0, so the height is
        // raised to 1.
        const int height = std::max(1, int(std::lround(double(size.height()) * width / size.width())));
        reader.setScaledSize(QSize(width, height));
    }
    QImage image;
    if (!reader.read(&image)) return {{}, QStringLiteral("cannot decode image: ") + reader.errorString()};
    return {image, {}};
}

QCoro::Task<QImage> decodeInBackground(QByteArray bytes)
{
    QFuture<Decoded> decoding = background_work::run([bytes] { return decode(bytes); });
    Decoded decoded = co_await decoding;
    if (decoded.image.isNull()) throw ImageError(decoded.error);
    co_return decoded.image;
}

QCoro::Task<QImage> decodeInBackground(QByteArray bytes, int width)
{
    QFuture<Decoded> decoding = background_work::run([bytes, width] { return decodeAtWidth(bytes, width); });
    Decoded decoded = co_await decoding;
    if (decoded.image.isNull()) throw ImageError(decoded.error);
    co_return decoded.image;
}

}  // namespace images
