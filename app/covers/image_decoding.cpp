#include "covers/image_decoding.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent>

namespace images {

Decoded decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header tells the size before any pixel is allocated; Qt's own
    // allocation limit still guards formats that do not say it up front.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kDecodeLimitBytes)
        return {{}, QStringLiteral("image of %1x%2 pixels is too large").arg(size.width()).arg(size.height())};
    QImage image;
    if (!reader.read(&image)) return {{}, QStringLiteral("cannot decode image: ") + reader.errorString()};
    return {image, {}};
}

QCoro::Task<QImage> decodeInBackground(QByteArray bytes)
{
    Decoded decoded = co_await QtConcurrent::run(decode, bytes);
    if (decoded.image.isNull()) throw ImageError(decoded.error);
    co_return decoded.image;
}

}  // namespace images
