/*
 * Does the blocking file work of the image cache: naming, reading, committing, measuring and
 * deleting files. The functions share no state and take and return plain values, so they can run
 * side by side on worker threads. Measuring and trimming both walk the folder through one listing
 * helper, and errors thrown by the file layer are turned into texts at this boundary.
 */
#include "cache/image_cache_files.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "cache/cache_files.h"
#include "core/files.h"

namespace fs = std::filesystem;

namespace image_files {

namespace {

// Goes through Qt's file name encoding so that std::filesystem and the Qt file classes mean the
// same file for names beyond ASCII.
fs::path toPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fromPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

QString describe(const QString& action, const QString& path, const std::error_code& error)
{
    // The three texts are filled in at once, so a "%1" inside a path is not taken for a
    // placeholder.
    return QStringLiteral("%1 '%2': %3").arg(action, path, QString::fromLocal8Bit(error.message()));
}

// The time of use is the file's last write time.
struct CachedFile {
    fs::path path;
    fs::file_time_type used;
    qint64 length = 0;
};

// Every regular file below root. Files that vanish while listing (a running
// evict or trim) are left out; any other failure ends the listing.
template <typename Visit>
QString forEachFile(const QString& root, Visit visit)
{
    std::error_code error;
    fs::recursive_directory_iterator it(toPath(root), error);
    if (error) return describe(QStringLiteral("cannot list"), root, error);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) return describe(QStringLiteral("cannot list"), root, error);
        std::error_code entryError;
        // symlink_status() does not follow links, so a link is neither counted nor later deleted
        // as an image.
        if (it->symlink_status(entryError).type() != fs::file_type::regular) continue;
        const auto length = it->file_size(entryError);
        // The time is not asked for after a failed length, since that call would overwrite the
        // first error.
        const auto used = entryError ? fs::file_time_type{} : it->last_write_time(entryError);
        if (entryError == std::errc::no_such_file_or_directory) continue;
        if (entryError) return describe(QStringLiteral("cannot measure"), fromPath(it->path()), entryError);
        visit(CachedFile{it->path(), used, qint64(length)});
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if done
    // and the error shows up only here.
    if (error) return describe(QStringLiteral("cannot list"), root, error);
    return {};
}

}  // namespace

QString pathFor(const QString& root, const QString& url)
{
    // A hash beginning "ab12" gives "<root>/ab/ab12….img", which spreads the files over at most
    // 256 folders. The URL is hashed as it is written, so a different query means a different
    // file.
    const QString hash = cache::sha1Hex(url);
    return root + u'/' + hash.left(2) + u'/' + hash + QStringLiteral(".img");
}

std::optional<QByteArray> readCached(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = files::readAll(path);
    } catch (const files::FileError&) {
        return std::nullopt;
    }
    // An empty file counts as a miss, because the caller returns whatever it gets from here
    // without a further check.
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

QString writeAtomically(const QString& path, const QByteArray& bytes)
{
    try {
        files::writeWhole(path, bytes);
    } catch (const files::FileError& failure) {
        return failure.text();
    }
    return {};
}

Committed commitSpooled(const QString& spooled, const QString& path)
{
    Committed committed;
    try {
        // Read first, so that the image can still be shown when the flush or the rename fails.
        committed.bytes = files::readAll(spooled, std::numeric_limits<qint64>::max());
        QFile file(spooled);
        // ReadWrite keeps the content, and ExistingOnly keeps a missing file from being created
        // empty. The flush comes before the rename so that the final name does not point to data
        // the disk has not yet received.
        if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || ::fsync(file.handle()) != 0)
            throw files::FileError(QStringLiteral("Writing"), spooled, file.errorString());
        file.close();
        files::replaceFile(spooled, path);
    } catch (const files::FileError& failure) {
        files::removeQuietly(spooled);
        committed.error = failure.text();
    }
    return committed;
}

Measured measure(const QString& root)
{
    std::error_code error;
    // A folder not made yet is an empty cache, whereas listing it would report an error.
    if (!fs::is_directory(toPath(root), error)) return {};
    Measured measured;
    measured.error = forEachFile(root, [&](const CachedFile& file) { measured.total += file.length; });
    return measured;
}

Trimmed deleteOldest(const QString& root, qint64 total, double target)
{
    std::vector<CachedFile> files;
    Trimmed trimmed{total, {}};
    // The listing is complete before the first deletion, so a failed listing deletes nothing.
    trimmed.error = forEachFile(root, [&](const CachedFile& file) { files.push_back(file); });
    if (!trimmed.error.isEmpty()) return trimmed;
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.used < b.used; });
    for (const auto& file : files) {
        // With a total of 100, a target of 90 and files of 6, 7 and 20 from the oldest on, the
        // first two go (94, then 87) and the third stays.
        if (double(trimmed.total) <= target) break;
        std::error_code error;
        // A file that is already gone makes remove() return false, and its length is then not
        // subtracted.
        if (fs::remove(file.path, error) && !error) trimmed.total -= file.length;
    }
    return trimmed;
}

QString removeFolder(const QString& root)
{
    try {
        files::removeTree(root);
    } catch (const files::FileError& failure) {
        return failure.text();
    }
    return {};
}

}  // namespace image_files
