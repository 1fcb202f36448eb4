#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <memory>

// Where the body of one image download goes while it arrives: a temporary
// file beside the image's cache file, so that the download is never held in
// memory whole, or memory (bounded by the caller) without a cache file or
// when the temporary file cannot be written. Main thread; the file is removed
// with the spool unless it was handed over.
class ImageSpool {
public:
    // An empty path spools to memory.
    explicit ImageSpool(const QString& cachePath);
    ~ImageSpool();
    ImageSpool(const ImageSpool&) = delete;
    ImageSpool& operator=(const ImageSpool&) = delete;

    void append(const QByteArray& chunk);
    qint64 size() const { return size_; }
    // Why the spool went over to memory (logged by the caller), once.
    QString takeProblem();

    bool onDisk() const { return file_ != nullptr; }
    // The bytes held in memory (only when not on disk).
    const QByteArray& memory() const { return memory_; }
    // Closes the temporary file and hands it over: the caller renames or
    // removes it. Empty when the spool is in memory.
    QString release();

private:
    void fallBackToMemory(const QString& problem);

    std::unique_ptr<QTemporaryFile> file_;
    QByteArray memory_;
    qint64 size_ = 0;
    QString problem_;
};
