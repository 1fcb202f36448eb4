#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

#include "core/errors.h"
#include "core/json.h"

// File naming and file work shared by the disk stores under the cache folder.
namespace cache {

// Where a store reads the current time; tests hand in a clock of their own.
// Times are compared as instants; the system clock gives UTC because local
// time conversions cost more than the whole lookup they would serve.
using Clock = std::function<QDateTime()>;
QDateTime systemNow();

// Milliseconds from `from` to `to`.
inline qint64 msBetween(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to); }
inline bool olderThan(const QDateTime& at, const QDateTime& now, std::chrono::milliseconds age)
{
    return msBetween(at, now) > age.count();
}

// Every character other than ASCII letters, digits, "_", "@", "." and "-"
// becomes "_", so any text can name a folder.
QString safeFolderName(const QString& text);
// The folder of a key: its part before the first "/" ("_" when it has none),
// made safe as above. "demo@guest/en-US/album/42" lies in "demo@guest".
QString namespaceOf(const QString& key);
// The 40 lower-case hexadecimal digits of the SHA-1 of the text's UTF-8.
QString sha1Hex(const QString& text);
// The first 24 of them for a key.
QString fileStem(const QString& key);

// A failed file-system operation: what was done, on which path, and why.
class FileError : public AppError {
public:
    FileError(QString operation, QString path, QString reason);
    QString text() const override;

private:
    QString operation_;
    QString path_;
    QString reason_;
};

void makeFolder(const QString& path);
// How far writeReplacing pushes the bytes before the rename: out of the
// program's buffers, or also out of the system's onto the disk.
enum class Flush { ToSystem, ToDisk };
// Writes the bytes to tempPath, flushed, then renames it over path. The
// temporary file does not outlive a failure.
void writeReplacing(const QString& path, const QString& tempPath, const QByteArray& bytes, Flush flush = Flush::ToSystem);
// Renames `from` over `to`, replacing what is there.
void replaceFile(const QString& from, const QString& to);
// Deletes a file; a file that is already gone is not an error.
void removeFile(const QString& path);
// Deletes a file when it exists and ignores every failure.
void removeQuietly(const QString& path);
// Deletes a folder with everything below it; a missing folder is not an error.
void removeTree(const QString& path);
// Sets the last-modified time; failures are ignored.
void touch(const QString& path, const QDateTime& when);
// The whole file, or FileError.
QByteArray readAll(const QString& path);

struct FileEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;  // invalid when it cannot be read
};
// Every file below the folder, at any depth (folders themselves are skipped).
QList<FileEntry> listFiles(const QString& folder);

// The disk part of dropping every key that starts with `prefix` from a store
// in `root`. Without a "/" in the prefix, whole namespace folders go. With one,
// the prefix's namespace folder goes when the prefix is exactly that folder's
// name and "/"; otherwise each "*.json" directly in it that decodes to an
// object whose "key" starts with the prefix is handed to `dropEntry` (files
// that cannot be read or decoded are skipped).
void dropPrefixOnDisk(const QString& root, const QString& prefix,
                      const std::function<void(const QString& jsonPath, const Json& object)>& dropEntry);

}  // namespace cache
