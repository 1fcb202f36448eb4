/*
 * Turns cache files back into entries and keeps their folder within a byte limit. Reading checks a
 * file's length, version, key and time before it builds an entry, and answers a file that fails a
 * check with an empty result. A successful read also stamps the file with its time of use, and
 * trimming deletes by modification time, so the two together drop the files unused for longest
 * first.
 */
#include "cache/swr_files.h"

#include <QFileInfo>
#include <algorithm>

#include "core/files.h"

namespace swr_files {

namespace {

qint64 totalLength(const QList<files::FileEntry>& found)
{
    qint64 total = 0;
    for (const files::FileEntry& file : found) total += file.size;
    return total;
}

}  // namespace

std::any decodedOrNothing(const CacheDecoder& decoder, const Json& value)
{
    if (!decoder.decode) return {};
    try {
        return decoder.decode(value);
    } catch (...) {
        // Decoded again where it is read, which reports the error.
        return {};
    }
}

// Without maxLength the length check is skipped and files::kReadLimit is passed to the reader
// instead.
LoadedFile readEntryFile(const QString& path, const QString& key, std::optional<qint64> maxLength,
                         const QDateTime& usedAt, const CacheDecoder& decoder, qint64 version)
{
    const QFileInfo info(path);
    if (!info.isFile() || (maxLength && info.size() > *maxLength)) return {};
    try {
        Json file = files::readJson(path, maxLength.value_or(files::kReadLimit));
        if (!file.is_object()) return {};
        const auto storedVersion = file.find("v");
        const auto storedKey = file.find("key");
        const auto at = file.find("at");
        const auto data = file.find("data");
        if (storedVersion == file.end() || *storedVersion != version) return {};
        if (storedKey == file.end() || !storedKey->is_string() || json::toQString(storedKey->get<std::string>()) != key)
            return {};
        if (at == file.end() || !at->is_number_integer()) return {};
        const QDateTime storedAt = QDateTime::fromMSecsSinceEpoch(at->get<qint64>(), Qt::UTC);
        if (!storedAt.isValid()) return {};
        files::touch(path, usedAt);
        Json value = data == file.end() ? Json() : std::move(*data);
        std::any decoded = decodedOrNothing(decoder, value);
        // The id is kept only with a decoded value: CacheEntry::value() would otherwise take the
        // empty std::any for its memo and fail in any_cast instead of running the decoder.
        const auto id = decoded.has_value() ? decoder.id : nullptr;
        return {std::make_shared<const CacheEntry>(std::move(value), storedAt, std::move(decoded), id), info.size()};
    } catch (const std::exception&) {
        return {};
    }
}

qint64 folderBytes(const QString& root)
{
    if (!QFileInfo(root).isDir()) return 0;
    return totalLength(files::listFiles(root));
}

// Returns the bytes still counted, which can exceed maxBytes when files could not be removed.
qint64 trimFolder(const QString& root, qint64 maxBytes)
{
    QList<files::FileEntry> found = files::listFiles(root);
    qint64 total = totalLength(found);
    if (total <= maxBytes) return total;
    // Going below the limit leaves room for further writes: with maxBytes 1000, a total of 1001 is
    // cut to 900 or less.
    const qint64 target = maxBytes * 9 / 10;
    std::stable_sort(found.begin(), found.end(),
                     [](const files::FileEntry& a, const files::FileEntry& b) { return a.modified < b.modified; });
    for (const files::FileEntry& file : found) {
        if (total <= target) break;
        try {
            files::removeFile(file.path);
            total -= file.size;
        } catch (const files::FileError&) {
            // Still there: it stays counted.
        }
    }
    return total;
}

}  // namespace swr_files
