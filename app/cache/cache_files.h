#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

#include "core/files.h"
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

// The disk part of dropping every key that starts with `prefix` from a store
// in `root`. Without a "/" in the prefix, whole namespace folders go. With one,
// the prefix's namespace folder goes when the prefix is exactly that folder's
// name and "/"; otherwise each "*.json" directly in it that decodes to an
// object whose "key" starts with the prefix is handed to `dropEntry` (files
// that cannot be read or decoded are skipped).
void dropPrefixOnDisk(const QString& root, const QString& prefix,
                      const std::function<void(const QString& jsonPath, const Json& object)>& dropEntry);

}  // namespace cache
