#include "covers/cover_file.h"

#include <QCoroFuture>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <QtConcurrent>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "covers/image_decoding.h"

namespace images {

namespace {

QString systemError(const QString& action, const QString& path, int code)
{
    return QStringLiteral("%1 '%2': %3").arg(action, path, QString::fromLocal8Bit(std::strerror(code)));
}

// Why a file of this kind and size is refused, or empty when it is fine.
QString refusal(const QString& path, const struct stat& info, qint64 maxBytes)
{
    if (!S_ISREG(info.st_mode)) return QStringLiteral("'%1' is not a regular file").arg(path);
    if (info.st_size > maxBytes) return QStringLiteral("'%1' is larger than %2 bytes").arg(path).arg(maxBytes);
    return {};
}

QCoro::Task<QImage> loadFile(QString path)
{
    const QByteArray bytes = co_await readCoverFileInBackground(path);
    QImage image = co_await decodeInBackground(bytes);
    co_return image;
}

}  // namespace

bool isNetworkCover(const QString& cover)
{
    return cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://"));
}

QString coverFilePath(const QString& cover)
{
    if (cover.startsWith(QLatin1String("file://"))) return QUrl(cover).toLocalFile();
    return cover;
}

FileRead readCoverFile(const QString& path, qint64 maxBytes)
{
    if (path.isEmpty()) return {{}, QStringLiteral("no file path")};
    const QByteArray native = QFile::encodeName(path);

    // Look before opening: opening a device or a pipe can block or act.
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) return {{}, systemError(QStringLiteral("cannot read"), path, errno)};
    if (QString refused = refusal(path, info, maxBytes); !refused.isEmpty()) return {{}, refused};

    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {{}, systemError(QStringLiteral("cannot open"), path, errno)};
    FileRead result;
    // The path may name another file by now: judge what was opened.
    if (::fstat(fd, &info) != 0) {
        result.error = systemError(QStringLiteral("cannot read"), path, errno);
    } else if (QString refused = refusal(path, info, maxBytes); !refused.isEmpty()) {
        result.error = refused;
    } else {
        result.bytes.resize(qsizetype(info.st_size));
        qsizetype filled = 0;
        while (filled < result.bytes.size()) {
            const ssize_t n = ::read(fd, result.bytes.data() + filled, size_t(result.bytes.size() - filled));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.error = systemError(QStringLiteral("cannot read"), path, errno);
                break;
            }
            if (n == 0) break;  // shrank while reading
            filled += n;
        }
        result.bytes.truncate(filled);
    }
    ::close(fd);
    if (!result.error.isEmpty()) result.bytes.clear();
    return result;
}

QCoro::Task<QByteArray> readCoverFileInBackground(QString path)
{
    // A function and its arguments rather than a capturing lambda: GCC 12
    // destroys a closure that is made inside a co_await expression twice.
    FileRead read = co_await QtConcurrent::run(readCoverFile, path, kMaxCoverFileBytes);
    if (!read.error.isEmpty()) throw ImageError(read.error);
    co_return read.bytes;
}

QCoro::Task<QImage> FileImage::load() const { return loadFile(path_); }

size_t qHash(const FileImage& image, size_t seed) { return ::qHash(image.path(), seed); }

}  // namespace images
