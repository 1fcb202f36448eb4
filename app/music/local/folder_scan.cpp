#include "music/local/folder_scan.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "music/local/audio_tags.h"
#include "music/local/covers.h"
#include "music/local/library_paths.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

namespace fs = std::filesystem;

fs::path toFsPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString fromFsPath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.native())); }

QString osError(const std::error_code& error) { return QString::fromLocal8Bit(error.message()); }

qint64 modifiedMicroseconds(const fs::path& path)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    if (error) return 0;
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::microseconds>(system.time_since_epoch()).count();
}

// The audio files below one folder, sorted by path; empty for a folder that
// does not exist. Listed below the normalized folder, the paths come out
// normalized themselves.
QStringList listAudioFiles(const QString& folder)
{
    const fs::path root = toFsPath(normalizedPath(folder));
    std::error_code error;
    const fs::file_status status = fs::status(root, error);
    if (status.type() == fs::file_type::not_found) return {};
    if (error) throw FileSystemError(QStringLiteral("Cannot check folder"), folder, osError(error));
    if (!fs::is_directory(status)) return {};

    QStringList files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const fs::file_status entry = it->symlink_status(entryError);
        if (entryError || entry.type() != fs::file_type::regular) continue;
        const QString path = fromFsPath(it->path());
        if (isScannedAudioFile(QFileInfo(path).fileName())) files.append(path);
    }
    if (error) throw FileSystemError(QStringLiteral("Directory listing failed"), folder, osError(error));
    std::sort(files.begin(), files.end());
    return files;
}

// Covers found or saved during one scan: each folder is looked at once and
// each album group's picture saved once (a failed save is not retried).
class CoverLookup {
public:
    explicit CoverLookup(QString cacheDir) : cacheDir_(std::move(cacheDir)) {}

    QString folderCover(const QString& folder)
    {
        const auto found = folderCovers_.constFind(folder);
        if (found != folderCovers_.constEnd()) return *found;
        return *folderCovers_.insert(folder, local::folderCover(folder));
    }

    QString savedCover(const QString& key, const QList<EmbeddedPicture>& pictures)
    {
        const auto found = savedCovers_.constFind(key);
        if (found != savedCovers_.constEnd()) return *found;
        return *savedCovers_.insert(key, saveCover(pictures, key, cacheDir_));
    }

private:
    QString cacheDir_;
    QHash<QString, QString> folderCovers_;
    QHash<QString, QString> savedCovers_;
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

LocalEntry readEntry(const QString& path, CoverLookup& covers)
{
    const QFileInfo info(path);
    const QString ownCover = covers.folderCover(info.path());
    const std::optional<AudioTags> tags = readAudioTags(path, ownCover.isEmpty());
    const FileNameFields fromName = fieldsFromFileName(info.completeBaseName());

    LocalEntry entry;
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
    entry.modified = modifiedMicroseconds(toFsPath(path));
    entry.cover = ownCover;
    if (entry.cover.isEmpty() && tags && !tags->pictures.isEmpty())
        entry.cover = covers.savedCover(entry.album.isEmpty() ? path : albumGroupKey(entry), tags->pictures);
    return entry;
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
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const LocalEntry& entry = entries[i];
        if (entry.album.isEmpty() || !entry.albumArtist.isEmpty()) continue;
        const QString key = albumGroupKey(entry);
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
        for (const qsizetype i : group.members) entries[i].albumArtist = winner;
    }
}

QList<LocalEntry> scanFolders(const QStringList& folders, const QString& cacheDir)
{
    CoverLookup covers(cacheDir);
    QSet<QString> seen;
    QList<LocalEntry> entries;
    for (const QString& folder : folders) {
        for (const QString& path : listAudioFiles(folder)) {
            if (seen.contains(path)) continue;
            seen.insert(path);
            entries.append(readEntry(path, covers));
        }
    }
    fillAlbumArtists(entries);
    return entries;
}

}  // namespace local
