/*
 * Sends all three load overloads through one coroutine, which reads the encoded bytes from a
 * cache, has a worker decode them, and evicts the entry when they do not decode.
 */
#include "covers/disk_cached_image.h"

#include <QCoroFuture>
#include <QHash>
#include <QtConcurrent>

#include "cache/image_cache.h"
#include "covers/background_work.h"
#include "covers/image_decoding.h"

namespace {

// The URL is taken by value so that it lives in the coroutine frame across suspensions. The cache
// is held only by pointer and must outlive the task.
QCoro::Task<QImage> loadThrough(ImageDiskCache* cache, QString url, int width)
{
    const QByteArray bytes = co_await cache->bytes(url);
    QFuture<images::Decoded> decoding =
        background_work::run([bytes, width] { return images::decodeAtWidth(bytes, width); });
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
