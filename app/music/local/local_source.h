#pragma once

// The built-in source over the user's music folders. A new instance is made
// for every scan; it answers from memory once scan() has finished, and the
// owner registers it only then.

#include <QCoroTask>
#include <QStringList>
#include <memory>

#include "music/local/local_entry.h"
#include "music/local/local_index.h"
#include "music/source.h"

class LocalSource : public Source {
public:
    static constexpr qsizetype searchPageSize = 50;
    static constexpr qsizetype recentlyAddedCount = 30;

    // cacheDir holds the covers extracted from the files (its folder covers/).
    LocalSource(QStringList folders, QString cacheDir);
    ~LocalSource() override;

    // Walks the folders, reads the tags and builds the index in a worker,
    // then takes the index in one step. Fails with local::FileSystemError when a folder cannot be
    // listed; the index then stays empty. Called once per instance. The tags
    // of files unchanged since the `previous` source's scan are taken from it.
    QCoro::Task<void> scan(std::shared_ptr<const LocalSource> previous = nullptr);

    SourceInfo info() const override;
    QSet<QString> ops() const override;

    QCoro::Task<Browse> home() override;
    QCoro::Task<SearchResult> search(QString query, SearchKind kind, qint64 offset = 0) override;
    QCoro::Task<SearchResult> library(SearchKind kind, qint64 offset) override;
    QCoro::Task<AlbumPage> album(QString id) override;
    QCoro::Task<ArtistPage> artist(QString id) override;
    // Only for tracks of this scan: an id is a file path, and no other file is
    // read for it.
    QCoro::Task<Lyrics> lyrics(QString id) override;
    QCoro::Task<AudioStream> stream(QString id) override;

    qsizetype trackCount() const { return index_.entries().size(); }
    const QList<local::LocalEntry>& entries() const { return index_.entries(); }
    // Complete once scan() has finished, and unchanged from then on.
    const local::LocalIndex& index() const { return index_; }
    const QStringList& folders() const { return folders_; }
    const QString& cacheDir() const { return cacheDir_; }

    static QString artistId(const QString& name) { return local::artistId(name); }
    static QString albumId(const local::LocalEntry& entry) { return local::albumId(entry); }

private:
    QStringList folders_;
    QString cacheDir_;
    local::LocalIndex index_;
};
