#pragma once

// The file work of the image cache. Each function is self-contained and safe
// to run on a worker thread; failures come back as error texts, never as
// exceptions, so they cross QtConcurrent unchanged.

#include <QByteArray>
#include <QString>
#include <optional>

namespace image_files {

// <root>/<first two hex digits>/<40 hex digits of SHA-1(url)>.img
QString pathFor(const QString& root, const QString& url);

// The cached bytes, or nothing when the file is missing, empty or unreadable.
std::optional<QByteArray> readCached(const QString& path);
// Writes through the temporary name, flushed to the disk, then renames over
// path.
// Returns an error text, empty on success.
QString writeAtomically(const QString& path, const QByteArray& bytes);

struct Committed {
    QByteArray bytes;  // empty when the spooled file could not be read
    QString error;
};
// Reads a downloaded image's spooled file, flushes it to the disk and renames
// it over path. The spooled file does not outlive a failure; the bytes are
// there as long as it could be read.
Committed commitSpooled(const QString& spooled, const QString& path);

struct Measured {
    qint64 total = 0;
    QString error;
};
// Total length of all regular files below root (0 when root is missing).
Measured measure(const QString& root);

struct Trimmed {
    qint64 total = 0;
    QString error;
};
// Deletes files below root, least recently used first, until total is at
// most target. Files that cannot be deleted are skipped.
Trimmed deleteOldest(const QString& root, qint64 total, double target);

// Deletes root with everything in it. Returns an error text, empty on success.
QString removeFolder(const QString& root);

}  // namespace image_files
