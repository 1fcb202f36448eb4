#pragma once

// Cover texts: an http or https address (loaded through the image disk
// cache), a file:// address or a plain file path. Cover texts come from
// plug-ins and tags, so a file is read only when it is a regular file of
// reasonable size: never a device, a pipe or a huge file.

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

namespace images {

constexpr qint64 kMaxCoverFileBytes = qint64(64) * 1024 * 1024;

// True for texts that begin with "http://" or "https://" exactly (lower case).
bool isNetworkCover(const QString& cover);
// The file path of a cover text that is not a network address: a file://
// address converted to its path, any other text as it is.
QString coverFilePath(const QString& cover);

struct FileRead {
    QByteArray bytes;
    QString error;  // empty on success
};
// Reads a regular file of at most maxBytes. Safe on any thread.
FileRead readCoverFile(const QString& path, qint64 maxBytes = kMaxCoverFileBytes);
// readCoverFile() on a worker thread; throws ImageError on failure.
QCoro::Task<QByteArray> readCoverFileInBackground(QString path);

// An image read from a local file and decoded at scale 1.
class FileImage {
public:
    explicit FileImage(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }
    // Reads and decodes on worker threads; throws ImageError on failure.
    QCoro::Task<QImage> load() const;
    // The same, decoded at most `width` pixels wide.
    QCoro::Task<QImage> load(int width) const;
    bool operator==(const FileImage&) const = default;

private:
    QString path_;
};

size_t qHash(const FileImage& image, size_t seed = 0);

}  // namespace images
