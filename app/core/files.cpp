/*
 * Does the program's file work and reports failures as FileError, except in touch and
 * removeQuietly, which ignore them. writeWhole prepares the folder, fills a temporary file beside
 * the target and hands it to replaceFile, so someone reading the target finds the old content or
 * the new, not a part. readAll judges the opened file before reading it, and readJson parses what
 * it returns.
 */
#include "core/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_names.h"

namespace files {

namespace {

constexpr auto kOwnerOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(file_names::toNative(path).toStdString());
}

// Must run before any other call that may change errno.
QString lastSystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Removes the entry and what lies below it, never following a link; an entry
// that cannot go stays and the walk carries on with the rest. `first` gets
// the first failure.
void removeEntry(const std::filesystem::path& path, std::error_code& first)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // An entry that vanished since it was listed counts as removed.
    if (error || !fs::exists(status)) {
        if (error && error != std::errc::no_such_file_or_directory && !first) first = error;
        return;
    }
    if (fs::is_directory(status)) {
        // Listed in full before anything is deleted, as what an iterator yields from a folder that
        // changes under it is unspecified.
        std::vector<fs::path> children;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            children.push_back(it->path());
        if (error && !first) first = error;
        for (const fs::path& child : children) removeEntry(child, first);
    }
    // For a folder whose child stayed this fails too, as it is not empty, but `first` already
    // holds the child's error, which is the cause.
    fs::remove(path, error);
    if (error && !first) first = error;
}

QString temporaryPathFor(const QString& path)
{
    // For `/a/b.json` and the random number 42 this is `/a/b.json.0000002a.tmp`. Staying in the
    // target's folder lets the later rename work, as it cannot cross file systems.
    return path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Writes everything to an open descriptor, going on after short writes and
// interruptions.
bool writeAllTo(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

FileError::FileError(QString operation, QString path, QString reason)
    : operation_(std::move(operation)), path_(std::move(path)), reason_(std::move(reason))
{}

QString FileError::text() const
{
    // One arg() call with all three texts fills them in a single pass, so a `%2` inside a path is
    // not taken for a placeholder.
    return QStringLiteral("%1 failed, path = '%2' (%3)").arg(operation_, path_, reason_);
}

void makeFolder(const QString& path, bool ownerOnly)
{
    // A folder that is already there keeps its permissions, also with ownerOnly.
    if (QFileInfo(path).isDir()) return;
    if (!ownerOnly) {
        if (!QDir().mkpath(path))
            throw FileError(QStringLiteral("Creation of folder"), path, QStringLiteral("cannot create"));
        return;
    }
    // From the outermost missing folder inwards, so every new one is owner-only.
    QStringList missing;
    // With only `/a` there, `/a/b/c` makes the list `/a/b`, `/a/b/c`. Cleaning drops a trailing
    // slash, which would otherwise count as a level of its own.
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // The root is its own parent; without this the loop would not end.
        if (parent == current) break;
        current = parent;
    }
    for (const QString& folder : missing) {
        // Someone else may create the folder between the check above and this call, which is fine.
        if (!QDir().mkdir(folder) && !QDir(folder).exists())
            throw FileError(QStringLiteral("Creation of folder"), folder, QStringLiteral("cannot create"));
        // mkdir leaves the mode to the umask, so it is narrowed here before the next level is made
        // inside.
        QFile::setPermissions(folder, kOwnerOnlyFolder);
    }
    // Catches a plain file at the path: it exists, so the list above stays empty and nothing is
    // created.
    if (!QFileInfo(path).isDir())
        throw FileError(QStringLiteral("Creation of folder"), path, QStringLiteral("not a folder"));
}

void writeWhole(const QString& path, const QByteArray& bytes, const WriteOptions& options)
{
    makeFolder(QFileInfo(path).absolutePath(), options.ownerOnly);
    const QString tempPath = temporaryPathFor(path);
    const QByteArray tempName = QFile::encodeName(tempPath);
    // Created with its final permissions, so a secret is never readable by others.
    const mode_t mode = options.ownerOnly ? 0600 : 0666;
    // O_EXCL makes the open fail when the name is taken, even by a link, so no other file is
    // overwritten.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) throw FileError(QStringLiteral("Opening"), tempPath, lastSystemError());
    bool written = writeAllTo(fd, bytes);
    // Has to precede the rename; otherwise after a power cut the target's name could lead to a
    // file whose bytes never reached the disk.
    if (written && options.flush == Flush::ToDisk && ::fsync(fd) != 0) written = false;
    // Taken before close(), which may replace the errno of a failed write or fsync.
    const QString reason = lastSystemError();
    if (::close(fd) != 0 && written) written = false;
    if (!written) {
        QFile::remove(tempPath);
        throw FileError(QStringLiteral("Writing"), tempPath, reason);
    }
    try {
        replaceFile(tempPath, path);
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
}

void replaceFile(const QString& from, const QString& to)
{
    // rename(2) replaces the target in one step; QFile::rename refuses to.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(QStringLiteral("Rename to '%1'").arg(to), from, lastSystemError());
}

void removeFile(const QString& path)
{
    QFile file(path);
    if (file.remove() || !QFileInfo::exists(path)) return;
    throw FileError(QStringLiteral("Deletion"), path, file.errorString());
}

void removeQuietly(const QString& path) { QFile::remove(path); }

void removeTree(const QString& path)
{
    std::error_code error;
    // A link is removed itself, never what it leads to; without a trailing
    // slash, as a slash would make the system follow it.
    removeEntry(fsPath(QDir::cleanPath(path)), error);
    if (error) throw FileError(QStringLiteral("Deletion"), path, QString::fromStdString(error.message()));
}

void touch(const QString& path, const QDateTime& when)
{
    QFile file(path);
    // ExistingOnly keeps a missing file from being created.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray readAll(const QString& path, qint64 maxBytes)
{
    const QByteArray native = file_names::toNative(path);
    // Non-blocking, so opening a pipe does not wait for a writer; what was
    // opened is judged before a byte is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw FileError(QStringLiteral("Opening"), path, lastSystemError());
    struct stat info {};
    // The checks ask the descriptor, not the path, so the file judged is the file read even when
    // the path is replaced meanwhile.
    QString refusal;
    if (::fstat(fd, &info) != 0)
        refusal = lastSystemError();
    else if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("is not a regular file");
    else if (info.st_size > maxBytes)
        refusal = QStringLiteral("is larger than %1 bytes").arg(maxBytes);
    if (!refusal.isEmpty()) {
        ::close(fd);
        throw FileError(QStringLiteral("Reading"), path, refusal);
    }
    QByteArray bytes;
    // The size found above bounds the read: if it was 100 and the file shrinks to 60 bytes, 60 are
    // returned; if it grows, the first 100.
    bytes.resize(qsizetype(info.st_size));
    qsizetype filled = 0;
    QString failure;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close() can change errno.
            failure = lastSystemError();
            break;
        }
        if (n == 0) break;  // shrank while reading; what grew meanwhile is not read
        filled += n;
    }
    ::close(fd);
    if (!failure.isEmpty()) throw FileError(QStringLiteral("Reading"), path, failure);
    bytes.truncate(filled);
    return bytes;
}

Json readJson(const QString& path, qint64 maxBytes) { return json::parse(readAll(path, maxBytes)); }

QList<FileEntry> listFiles(const QString& folder)
{
    QList<FileEntry> found;
    // Hidden brings in dot files, System broken links, pipes and sockets. Links to folders are not
    // entered, as FollowSymlinks is not given.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        found.append({info.filePath(), info.size(), info.lastModified()});
    }
    return found;
}

}  // namespace files
