#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/errors.h"
#include "core/json.h"

// File work of the whole program: every file is written whole through a
// temporary file and a rename, and every failure is a FileError.
namespace files {

// A failed file-system operation: what was done, on which path, and why.
class FileError : public AppError {
public:
    FileError(QString operation, QString path, QString reason);
    QString text() const override;
    // Why it failed: the system's error text or the reader's refusal.
    const QString& reason() const { return reason_; }

private:
    QString operation_;
    QString path_;
    QString reason_;
};

// How far a write pushes the bytes before the rename: out of the program's
// buffers, or also out of the system's onto the disk.
enum class Flush { ToSystem, ToDisk };

struct WriteOptions {
    // The file and every folder the write creates are readable by their
    // owner only (files that hold secrets).
    bool ownerOnly = false;
    Flush flush = Flush::ToDisk;
};

// Creates the missing parent folders, writes the bytes to a temporary file of
// this write's own beside the target ("<path>.<random>.tmp") and renames it
// over the target. The temporary file does not outlive a failure.
void writeWhole(const QString& path, const QByteArray& bytes, const WriteOptions& options = {});

// Creates a folder and its missing parents; with ownerOnly every new one is
// owner-only.
void makeFolder(const QString& path, bool ownerOnly = false);
// Renames `from` over `to`, replacing what is there.
void replaceFile(const QString& from, const QString& to);
// Deletes a file; a file that is already gone is not an error.
void removeFile(const QString& path);
// Deletes a file when it exists and ignores every failure.
void removeQuietly(const QString& path);
// Deletes a folder with everything below it; a missing folder is not an error.
// What cannot be deleted (a file in use, a protected file) stays with the
// folders that hold it, everything else goes, and the first failure is thrown.
void removeTree(const QString& path);
// Sets the last-modified time; failures are ignored.
void touch(const QString& path, const QDateTime& when);
// The largest file the readers below take unless told otherwise.
inline constexpr qint64 kReadLimit = qint64(64) * 1024 * 1024;

// The whole file. Only a regular file (or a link to one) of at most maxBytes
// is read: a pipe, a device or a folder is a FileError, never a wait or an
// endless read.
QByteArray readAll(const QString& path, qint64 maxBytes = kReadLimit);
// The whole file decoded as JSON; a FileError when it cannot be read and
// nlohmann::json::parse_error when it is not JSON.
Json readJson(const QString& path, qint64 maxBytes = kReadLimit);

struct FileEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;  // invalid when it cannot be read
};
// Every file below the folder, at any depth (folders themselves are skipped).
QList<FileEntry> listFiles(const QString& folder);

}  // namespace files
