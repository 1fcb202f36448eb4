#include "music/local/folder_scan.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/file_names.h"
#include "music/local/audio_tags.h"
#include "music/local/covers.h"
#include "music/local/library_paths.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

namespace fs = std::filesystem;

fs::path toFsPath(const QString& path) { return fs::path(file_names::toNative(path).toStdString()); }

QString osError(const std::error_code& error) { return QString::fromLocal8Bit(error.message()); }

// The file's last modification (microseconds since 1970 UTC) and size, both
// 0 when it cannot be checked.
struct FileStamp {
    qint64 modified = 0;
    qint64 size = 0;
};

FileStamp stampOf(const QString& path)
{
    struct stat info {};
    if (::stat(file_names::toNative(path).constData(), &info) != 0) return {};
    const qint64 seconds = info.st_mtim.tv_sec;
    return {seconds * 1'000'000 + info.st_mtim.tv_nsec / 1000, qint64(info.st_size)};
}

// What the walk over the music folders found: the audio files, and each
// listed folder's own cover image ("" for none), taken from the same listing.
struct Listing {
    QStringList files;
    QHash<QString, QString> folderCovers;
    int skippedNames = 0;  // entries whose names the program cannot hold
};

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The entry's type from the listing itself where the file system tells it,
// else from a check of the entry (symbolic links are not followed unless
// `follow`).
mode_t entryType(int folder, const dirent& entry, bool follow)
{
    switch (entry.d_type) {
        case DT_REG: return S_IFREG;
        case DT_DIR: return S_IFDIR;
        case DT_UNKNOWN: break;
        case DT_LNK:
            if (follow) break;
            return S_IFLNK;
        default: return 0;
    }
    struct stat info {};
    if (::fstatat(folder, entry.d_name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return 0;
    return info.st_mode & S_IFMT;
}

// Lists one folder and, depth first, the folders below it: its audio files
// (regular files only) and its cover image, the first regular file in
// listing order with a cover's name. Each folder is read once and its entries
// are checked through the listing's type, so a scan over known files costs
// one listing per folder and one stat per file.
void walkFolder(const QString& folder, const QString& root, Listing& listing)
{
    const QByteArray encoded = file_names::toNative(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir) {
        const std::error_code error(errno, std::generic_category());
        throw FileSystemError(QStringLiteral("Directory listing failed"), root, osError(error));
    }
    const auto closing = qScopeGuard([dir] { ::closedir(dir); });
    const int fd = ::dirfd(dir);
    QString cover;
    QStringList folders;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        const std::optional<QString> decoded = file_names::fromNative(name);
        if (!decoded) {
            ++listing.skippedNames;
            errno = 0;
            continue;
        }
        const QString& fileName = *decoded;
        const mode_t type = entryType(fd, *entry, false);
        if (type == S_IFDIR) {
            folders.append(childPath(folder, fileName));
        } else if (type == S_IFREG && isScannedAudioFile(fileName)) {
            listing.files.append(childPath(folder, fileName));
        }
        // A cover may be a link to an image elsewhere.
        if (cover.isEmpty() && isCoverName(fileName) && (type == S_IFREG || entryType(fd, *entry, true) == S_IFREG))
            cover = childPath(folder, fileName);
        errno = 0;
    }
    if (errno != 0) {
        const std::error_code error(errno, std::generic_category());
        throw FileSystemError(QStringLiteral("Directory listing failed"), root, osError(error));
    }
    listing.folderCovers.insert(folder, cover);
    for (const QString& below : std::as_const(folders)) walkFolder(below, root, listing);
}

// The audio files below one folder, sorted by path, with the covers of the
// folders listed; nothing for a folder that does not exist. Listed below the
// normalized folder, the paths come out normalized themselves.
Listing listAudioFiles(const QString& folder)
{
    const QString normalized = normalizedPath(folder);
    std::error_code error;
    const fs::file_status status = fs::status(toFsPath(normalized), error);
    if (status.type() == fs::file_type::not_found) return {};
    if (error) throw FileSystemError(QStringLiteral("Cannot check folder"), folder, osError(error));
    if (!fs::is_directory(status)) return {};

    Listing listing;
    walkFolder(normalized, folder, listing);
    std::sort(listing.files.begin(), listing.files.end());
    return listing;
}

// Covers found or saved during one scan: each folder's own cover is kept
// once found and each album group's picture saved once (a failed save is not
// retried). Folder covers are asked for from every reading thread; pictures
// are saved only by the thread that merges the results, in file order, so the
// first file of a group with pictures gives the group its cover.
class CoverLookup {
public:
    explicit CoverLookup(QString cacheDir) : cacheDir_(std::move(cacheDir)) {}

    // Whether the path is a cover an earlier scan saved and it is still there.
    bool isSavedCover(const QString& path)
    {
        if (cacheDir_.isEmpty() || !path.startsWith(cacheDir_ + QStringLiteral("/covers/"))) return false;
        {
            const std::lock_guard lock(mutex_);
            const auto found = keptCovers_.constFind(path);
            if (found != keptCovers_.constEnd()) return *found;
        }
        const bool kept = QFileInfo(path).isFile();
        const std::lock_guard lock(mutex_);
        keptCovers_.insert(path, kept);
        return kept;
    }

    // The covers of folders a listing has already looked into.
    void knowFolderCovers(const QHash<QString, QString>& covers)
    {
        const std::lock_guard lock(mutex_);
        if (folderCovers_.isEmpty())
            folderCovers_ = covers;
        else
            folderCovers_.insert(covers);
    }

    QString folderCover(const QString& folder)
    {
        {
            const std::lock_guard lock(mutex_);
            const auto found = folderCovers_.constFind(folder);
            if (found != folderCovers_.constEnd()) return *found;
        }
        // Listed without the lock; when two threads list one folder at once,
        // both go on with the answer that was kept first.
        const QString cover = local::folderCover(folder);
        const std::lock_guard lock(mutex_);
        const auto found = folderCovers_.constFind(folder);
        if (found != folderCovers_.constEnd()) return *found;
        return *folderCovers_.insert(folder, cover);
    }

    // Whether the group's cover is decided, so later files need not keep
    // their pictures.
    bool settled(const QString& key) const
    {
        const std::lock_guard lock(mutex_);
        return savedCovers_.contains(key);
    }

    QString savedCover(const QString& key, const QList<EmbeddedPicture>& pictures)
    {
        {
            const std::lock_guard lock(mutex_);
            const auto found = savedCovers_.constFind(key);
            if (found != savedCovers_.constEnd()) return *found;
        }
        const QString saved = saveCover(pictures, key, cacheDir_);
        const std::lock_guard lock(mutex_);
        return *savedCovers_.insert(key, saved);
    }

private:
    QString cacheDir_;
    mutable std::mutex mutex_;
    QHash<QString, QString> folderCovers_;
    QHash<QString, QString> savedCovers_;
    QHash<QString, bool> keptCovers_;
};

QStringList artistsOf(const std::optional<AudioTags>& tags, const FileNameFields& fromName)
{
    QStringList artists;
    if (tags) {
        if (const auto artist = cleanTag(tags->artist)) artists = splitArtists(*artist);
        if (artists.isEmpty()) {
            for (const QString& performer : tags->performers) artists += splitArtists(performer);
        }
    }
    if (artists.isEmpty() && !fromName.artist.isEmpty()) artists.append(fromName.artist);
    return artists;
}

// One file as a reading thread leaves it: complete but for a cover that comes
// from its embedded pictures.
struct ReadFile {
    LocalEntry entry;
    bool embeddedCover = false;       // no folder cover, and the file carries pictures
    QList<EmbeddedPicture> pictures;  // kept only while the group's cover is open
};

QString coverKey(const LocalEntry& entry) { return entry.album.isEmpty() ? entry.path : albumGroupKey(entry); }

// A file's previous entry still holds when the file's size and modification
// time are unchanged and its cover is decided as before: by a folder cover
// (which needs none of the file's pictures), or without one by the pictures
// the file carried then (none, or the group's cover saved from them).
// A saved cover that went missing is saved again from the file's pictures.
const LocalEntry* unchangedEntry(const QString& path, const FileStamp& stamp, const QString& ownCover,
                                 const LocalIndex* previous, CoverLookup& covers)
{
    if (!previous || stamp.modified == 0) return nullptr;
    const LocalEntry* known = previous->entry(path);
    if (!known || known->modified != stamp.modified || known->size != stamp.size) return nullptr;
    if (!ownCover.isEmpty() || known->cover.isEmpty()) return known;
    return covers.isSavedCover(known->cover) ? known : nullptr;
}

// The folder of a listed file (its path is absolute).
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Takes the texts of a changed file's previous entry that read the same:
// the library kept after a rescan of touched files then holds the texts it
// held before instead of a fresh copy of each, made among the reading's
// short-lived blocks, whose freed pages it would pin.
void shareUnchangedTexts(LocalEntry& entry, const LocalEntry& known)
{
    for (const auto field :
         {&LocalEntry::path, &LocalEntry::title, &LocalEntry::album, &LocalEntry::cover, &LocalEntry::albumArtist}) {
        if (entry.*field == known.*field) entry.*field = known.*field;
    }
    if (entry.artists == known.artists) entry.artists = known.artists;
}

ReadFile readFile(const QString& path, CoverLookup& covers, const LocalIndex* previous)
{
    const QString ownCover = covers.folderCover(folderOf(path));
    const FileStamp stamp = stampOf(path);
    if (const LocalEntry* known = unchangedEntry(path, stamp, ownCover, previous, covers)) {
        ReadFile file;
        file.entry = *known;
        if (!ownCover.isEmpty()) file.entry.cover = ownCover;
        // Filled anew with the other files of its group.
        if (file.entry.albumArtistFilled) {
            file.entry.albumArtist.clear();
            file.entry.albumArtistFilled = false;
        }
        return file;
    }
    std::optional<AudioTags> tags = readAudioTags(path, ownCover.isEmpty());
    // A name that is not UTF-8 shows U+FFFD where it is not.
    const FileNameFields fromName = fieldsFromFileName(file_names::shown(QFileInfo(path).completeBaseName()));

    ReadFile file;
    LocalEntry& entry = file.entry;
    entry.path = path;
    entry.title = tags ? cleanTag(tags->title).value_or(fromName.title) : fromName.title;
    entry.artists = artistsOf(tags, fromName);
    if (tags) {
        entry.album = cleanTag(tags->album).value_or(QString());
        if (!entry.album.isEmpty()) entry.albumArtist = cleanTag(tags->albumArtist).value_or(QString());
        entry.year = leadingNumber(tags->date.value_or(QString()));
        entry.discNumber = tags->discNumber;
        entry.trackNumber = tags->trackNumber;
        entry.durationMs = tags->durationMs;
    }
    entry.modified = stamp.modified;
    entry.size = stamp.size;
    entry.cover = ownCover;
    if (entry.cover.isEmpty() && tags && !tags->pictures.isEmpty()) {
        file.embeddedCover = true;
        if (!covers.settled(coverKey(entry))) file.pictures = std::move(tags->pictures);
    }
    if (const LocalEntry* known = previous ? previous->entry(path) : nullptr) shareUnchangedTexts(entry, *known);
    return file;
}

// The merging step, in file order.
LocalEntry settleCover(ReadFile& file, CoverLookup& covers)
{
    if (file.embeddedCover) file.entry.cover = covers.savedCover(coverKey(file.entry), file.pictures);
    return std::move(file.entry);
}

constexpr qsizetype kMaxBatchSize = 32;  // files a thread reads per turn
constexpr qsizetype kBatchesAhead = 4;   // per thread, before the merge must catch up

// Reads the files on `threads` threads of their own, a batch of neighbouring
// files at a time, while the calling thread merges the batches in order. The
// readers stay a few batches ahead of the merge, so the pictures held in
// memory stay few.
QList<LocalEntry> readInParallel(const QStringList& paths, CoverLookup& covers, int threads, const LocalIndex* previous)
{
    // Small libraries still give every thread a few turns.
    const qsizetype batchSize = std::clamp<qsizetype>(paths.size() / (qsizetype(threads) * 4), 1, kMaxBatchSize);
    const qsizetype batchCount = (paths.size() + batchSize - 1) / batchSize;
    threads = int(std::min<qsizetype>(threads, batchCount));
    std::vector<std::vector<ReadFile>> batches(static_cast<size_t>(batchCount));
    std::vector<bool> ready(size_t(batchCount), false);
    std::mutex mutex;
    // Readers wait for room ahead of the merge, the merge for its next batch:
    // each side wakes only the other, and the merge only when room opened
    // for a reader that may be waiting.
    std::condition_variable roomChanged;
    std::condition_variable readyChanged;
    qsizetype nextBatch = 0;
    qsizetype merged = 0;
    bool stopping = false;
    std::exception_ptr failure;

    const auto reader = [&] {
        for (;;) {
            qsizetype batch = 0;
            {
                std::unique_lock lock(mutex);
                roomChanged.wait(lock, [&] {
                    return stopping || nextBatch >= batchCount || nextBatch < merged + kBatchesAhead * threads;
                });
                if (stopping || nextBatch >= batchCount) return;
                batch = nextBatch++;
            }
            std::vector<ReadFile> files;
            try {
                const qsizetype end = std::min(paths.size(), (batch + 1) * batchSize);
                files.reserve(size_t(end - batch * batchSize));
                for (qsizetype i = batch * batchSize; i < end; ++i)
                    files.push_back(readFile(paths[i], covers, previous));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stopping = true;
                roomChanged.notify_all();
                readyChanged.notify_all();
                return;
            }
            const std::lock_guard lock(mutex);
            batches[size_t(batch)] = std::move(files);
            ready[size_t(batch)] = true;
            // The merge waits only for the batch after those it took.
            if (batch == merged) readyChanged.notify_one();
        }
    };

    std::vector<std::thread> pool;
    const auto stopPool = qScopeGuard([&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            roomChanged.notify_all();
        }
        for (std::thread& thread : pool) thread.join();
    });
    for (int i = 0; i < threads; ++i) pool.emplace_back(reader);

    QList<LocalEntry> entries;
    entries.reserve(paths.size());
    for (qsizetype batch = 0; batch < batchCount; ++batch) {
        std::vector<ReadFile> files;
        {
            std::unique_lock lock(mutex);
            readyChanged.wait(lock, [&] { return ready[size_t(batch)] || failure; });
            if (failure) std::rethrow_exception(failure);
            files = std::move(batches[size_t(batch)]);
            const bool full = nextBatch >= merged + kBatchesAhead * threads;
            merged = batch + 1;
            if (full) roomChanged.notify_all();
        }
        for (ReadFile& file : files) entries.append(settleCover(file, covers));
    }
    return entries;
}

QList<LocalEntry> readInOrder(const QStringList& paths, CoverLookup& covers, const LocalIndex* previous)
{
    QList<LocalEntry> entries;
    entries.reserve(paths.size());
    for (const QString& path : paths) {
        ReadFile file = readFile(path, covers, previous);
        entries.append(settleCover(file, covers));
    }
    return entries;
}

}  // namespace

QString albumGroupKey(const LocalEntry& entry) { return albumDir(entry.path) + QChar(1) + fold(entry.album); }

void fillAlbumArtists(QList<LocalEntry>& entries)
{
    struct Group {
        QList<qsizetype> members;
        QStringList names;  // first artists in the order they were first counted
        QHash<QString, int> counts;
    };
    QHash<QString, Group> groups;
    QStringList order;
    // The key as albumGroupKey() makes it, with the album folder worked out
    // once per run of files in one folder and each album text folded once.
    QString lastFolder;
    QString lastAlbumDir;
    QHash<QString, QString> folds;
    const auto keyOf = [&](const LocalEntry& entry) {
        const qsizetype slash = entry.path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) return albumGroupKey(entry);
        const QStringView folder = QStringView(entry.path).left(slash);
        if (folder != lastFolder) {
            lastFolder = folder.toString();
            lastAlbumDir = albumDir(entry.path);
        }
        auto folded = folds.constFind(entry.album);
        if (folded == folds.constEnd()) folded = folds.insert(entry.album, fold(entry.album));
        return lastAlbumDir + QChar(1) + *folded;
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LocalEntry& entry = entries[i];
        if (entry.album.isEmpty() || !entry.albumArtist.isEmpty()) continue;
        const QString key = keyOf(entry);
        if (!groups.contains(key)) order.append(key);
        Group& group = groups[key];
        group.members.append(i);
        if (entry.artists.isEmpty()) continue;
        const QString& first = entry.artists.front();
        if (!group.counts.contains(first)) group.names.append(first);
        ++group.counts[first];
    }
    for (const QString& key : order) {
        const Group& group = groups[key];
        if (group.names.isEmpty()) continue;
        QString winner = group.names.front();
        for (const QString& name : group.names) {
            if (group.counts[name] > group.counts[winner]) winner = name;
        }
        for (const qsizetype i : group.members) {
            entries[i].albumArtist = winner;
            entries[i].albumArtistFilled = true;
        }
    }
}

QList<LocalEntry> scanFolders(const QStringList& folders, const QString& cacheDir, int threads,
                              const LocalIndex* previous)
{
    CoverLookup covers(cacheDir);
    QStringList paths;
    int skippedNames = 0;
    if (folders.size() == 1) {
        Listing listing = listAudioFiles(folders.front());
        covers.knowFolderCovers(listing.folderCovers);
        paths = std::move(listing.files);
        skippedNames = listing.skippedNames;
    } else {
        QSet<QString> seen;
        for (const QString& folder : folders) {
            const Listing listing = listAudioFiles(folder);
            covers.knowFolderCovers(listing.folderCovers);
            skippedNames += listing.skippedNames;
            for (const QString& path : listing.files) {
                if (seen.contains(path)) continue;
                seen.insert(path);
                paths.append(path);
            }
        }
    }
    if (skippedNames > 0)
        qWarning().noquote() << QStringLiteral(
                                    "local: %1 files or folders skipped: their names hold characters of "
                                    "the block that stands for bytes that are not UTF-8")
                                    .arg(skippedNames);
    if (threads <= 0) threads = std::max(1, QThread::idealThreadCount());
    QList<LocalEntry> entries = threads == 1 || paths.size() < 2 ? readInOrder(paths, covers, previous)
                                                                 : readInParallel(paths, covers, threads, previous);
    fillAlbumArtists(entries);
    return entries;
}

}  // namespace local
