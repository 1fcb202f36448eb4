#pragma once

// The background part of a local library scan: walk the music folders, read
// every audio file into an entry, save embedded covers and fill missing album
// artists. Runs on a worker thread; shares nothing with the main loop. The
// tags are read on a pool of threads of its own; the result does not depend
// on how many.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/errors.h"
#include "music/local/local_entry.h"
#include "music/local/local_index.h"

namespace local {

// A music folder that exists but cannot be checked or listed.
class FileSystemError : public AppError {
public:
    FileSystemError(QString message, QString path, QString osError)
        : message_(std::move(message)), path_(std::move(path)), osError_(std::move(osError))
    {}
    const QString& path() const { return path_; }
    QString text() const override
    {
        return QStringLiteral("FileSystemException: %1, path = '%2' (OS Error: %3)").arg(message_, path_, osError_);
    }

private:
    QString message_;
    QString path_;
    QString osError_;
};

// Every audio file below the folders (in folder order, each folder's files by
// path), each path once, symbolic links neither read nor entered. Missing
// folders are skipped; a folder that cannot be listed throws FileSystemError.
// `threads` files are read at a time: 0 takes one per processor core, 1 reads
// them one after the other on the calling thread. A file whose size and
// modification time are those of its entry in `previous` (the index of the
// scan before, over the same cache folder) keeps that entry's tags unread.
QList<LocalEntry> scanFolders(const QStringList& folders, const QString& cacheDir, int threads = 0,
                              const LocalIndex* previous = nullptr);

// <album folder> U+0001 <folded album>: the files of one album in one folder
// (disc folders count as their parent).
QString albumGroupKey(const LocalEntry& entry);

// Gives every album group without album-artist tags its most frequent first
// artist (the first counted on a tie).
void fillAlbumArtists(QList<LocalEntry>& entries);

}  // namespace local
