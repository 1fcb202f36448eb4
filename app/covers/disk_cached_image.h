#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

class ImageDiskCache;

// The image source views use for covers and avatars at http or https
// addresses. It is its own key: two are equal when their URLs are.
class DiskCachedImage {
public:
    explicit DiskCachedImage(QString url) : url_(std::move(url)) {}
    const QString& url() const { return url_; }

    // Loads the bytes through the process-wide image cache and decodes the
    // first frame on a worker thread, at scale 1. Bytes that do not decode
    // are evicted from the disk before the error is thrown, so the next
    // load downloads them again.
    QCoro::Task<QImage> load() const;
    // The same through another cache (tests).
    QCoro::Task<QImage> load(ImageDiskCache& cache) const;
    // Decoded at most `width` pixels wide (the height follows).
    QCoro::Task<QImage> load(int width) const;

    bool operator==(const DiskCachedImage&) const = default;

private:
    QString url_;
};

size_t qHash(const DiskCachedImage& image, size_t seed = 0);
