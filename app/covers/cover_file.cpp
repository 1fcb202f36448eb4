/*
 * Tells network covers from local ones, turns a local cover text into a path, and reads and
 * decodes that file off the calling thread. The plain read reports failure as text, which the
 * coroutine around it turns into an ImageError.
 */
#include "covers/cover_file.h"

#include <QCoroFuture>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <QtConcurrent>

#include "core/file_names.h"
#include "core/files.h"
#include "covers/image_decoding.h"

namespace images {

namespace {

// The path is taken by value: the coroutine frame keeps its own copy, so the FileImage may go away
// while the load is suspended.
QCoro::Task<QImage> loadFile(QString path, int width)
{
    const QByteArray bytes = co_await readCoverFileInBackground(path);
    QImage image = co_await decodeInBackground(bytes, width);
    co_return image;
}

}  // namespace

bool isNetworkCover(const QString& cover)
{
    return cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://"));
}

QString coverFilePath(const QString& cover)
{
    if (cover.startsWith(QLatin1String("file://"))) return file_names::localFileOf(QUrl(cover));
    return cover;
}

FileRead readCoverFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty()) return {{}, QStringLiteral("no file path")};
    try {
        return {files::readAll(path, maxBytes), {}};
    } catch (const files::FileError& error) {
        return {{}, error.text()};
    }
}

QCoro::Task<QByteArray> readCoverFileInBackground(QString path)
{
    // A function and its arguments, not a capturing lambda (docs/coroutines.md).
    FileRead read = co_await QtConcurrent::run(readCoverFile, path, kMaxCoverFileBytes);
    // Thrown on the awaiting side, after the worker has handed back its result.
    if (!read.error.isEmpty()) throw ImageError(read.error);
    co_return read.bytes;
}

QCoro::Task<QImage> FileImage::load() const { return loadFile(path_, 0); }

QCoro::Task<QImage> FileImage::load(int width) const { return loadFile(path_, width); }

// Hashes the one field that operator== compares, so equal images hash alike.
size_t qHash(const FileImage& image, size_t seed) { return ::qHash(image.path(), seed); }

}  // namespace images
