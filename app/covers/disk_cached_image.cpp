#include "covers/disk_cached_image.h"

#include <QCoroFuture>
#include <QHash>
#include <QtConcurrent>

#include "cache/image_cache.h"
#include "covers/image_decoding.h"
#include "platform/thread_priority.h"

namespace {

QCoro::Task<QImage> loadThrough(ImageDiskCache* cache, QString url, int width)
{
    const QByteArray bytes = co_await cache->bytes(url);
    // Made before the await: a lambda held by an awaited expression is not
    // safe with this compiler's coroutines.
    QFuture<images::Decoded> decoding = QtConcurrent::run([bytes, width] {
        platform::keepThreadInBackground();
        return images::decodeAtWidth(bytes, width);
    });
    images::Decoded decoded = co_await decoding;
    if (decoded.image.isNull()) {
        co_await cache->evict(url);
        throw images::ImageError(decoded.error);
    }
    co_return decoded.image;
}

}  // namespace

QCoro::Task<QImage> DiskCachedImage::load() const { return loadThrough(&ImageDiskCache::instance(), url_, 0); }

QCoro::Task<QImage> DiskCachedImage::load(ImageDiskCache& cache) const { return loadThrough(&cache, url_, 0); }

QCoro::Task<QImage> DiskCachedImage::load(int width) const
{
    return loadThrough(&ImageDiskCache::instance(), url_, width);
}

size_t qHash(const DiskCachedImage& image, size_t seed) { return qHash(image.url(), seed); }
