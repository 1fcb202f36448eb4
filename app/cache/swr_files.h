#pragma once

#include <QDateTime>
#include <QString>
#include <any>
#include <optional>

#include "cache/swr.h"

// The result store's file work, done on its disk thread.
namespace swr_files {

// The value decoded with `decoder`; nothing when there is no decoder or it
// throws (the value is then decoded again where it is read, which reports
// the error).
std::any decodedOrNothing(const CacheDecoder& decoder, const Json& value);

struct LoadedFile {
    CacheEntryPtr entry;  // null when the file is missing, too long or not the key's
    qint64 bytes = 0;     // the file's length
};

// The entry the file holds for `key` when it is a regular file of at most
// `maxLength` bytes written by this store's `version`; its value is decoded
// with `decoder` when one is given. Reading counts as use at `usedAt`: the
// trim removes the least recently used files first.
LoadedFile readEntryFile(const QString& path, const QString& key, std::optional<qint64> maxLength,
                         const QDateTime& usedAt, const CacheDecoder& decoder, qint64 version);

// The length of every file under the folder; 0 when there is none.
qint64 folderBytes(const QString& root);

// Above `maxBytes`, deletes the least recently used files under the folder
// down to 90 % of it. Returns the length of what is left.
qint64 trimFolder(const QString& root, qint64 maxBytes);

}  // namespace swr_files
