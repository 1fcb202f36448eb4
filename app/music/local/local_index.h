#pragma once

// The in-memory local library after a scan: the entries with their lookup
// maps, and the records (tracks, albums, artists) the local source answers
// with. Built once, on the scan's worker thread, and never changed afterwards,
// so any thread may read it.
//
// Whatever the records share is made once: folded texts, ids and album
// records once per distinct text, the artist list of a track once per
// distinct list of names, the time text once per file. A track record is then
// a handful of shared copies.

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "music/local/local_entry.h"
#include "music/models.h"

namespace local {

// "ar:" + the folded name.
QString artistId(const QString& name);
// "al:" + folded album artist + U+0001 + folded album name.
QString albumId(const LocalEntry& entry);

class LocalIndex {
public:
    // The files of one album, under one album id.
    struct AlbumFiles {
        QString id;
        QList<qsizetype> rows;  // disc, track, path order
        qint64 newest = 0;      // the latest modification among them
    };

    LocalIndex() = default;
    explicit LocalIndex(QList<LocalEntry> entries);

    const QList<LocalEntry>& entries() const { return entries_; }
    // The entry of a track id (its path), or null when the scan did not index it.
    const LocalEntry* entry(const QString& path) const;

    Track track(qsizetype row) const;
    // The album of an entry; the empty album for an entry without one.
    const Album& album(qsizetype row) const;

    // The newest files first.
    QList<Track> recentlyAdded(qsizetype count) const;
    QList<Track> allTracks() const;
    // Each album once, in the order its first file was scanned.
    QList<Album> allAlbums() const;
    QList<Album> albumsByName() const;
    // Every artist once, sorted by folded name.
    const QList<Artist>& artists() const { return artists_; }

    // Matches of a folded, non-empty query.
    QList<Track> tracksMatching(const QString& foldedQuery) const;
    QList<Album> albumsMatching(const QString& foldedQuery) const;
    QList<Artist> artistsMatching(const QString& foldedQuery) const;

    const AlbumFiles* albumFiles(const QString& id) const;
    std::optional<AlbumPage> albumPage(const QString& id) const;
    std::optional<ArtistPage> artistPage(const QString& id) const;

private:
    struct Group {
        AlbumFiles files;
        QString foldedName;    // of the album
        QString foldedArtist;  // of the album artist
        qsizetype firstRow = 0;
        QList<qint32> records;  // album records of its entries, usually one
    };

    QList<Album> albumsOf(const QList<qsizetype>& rows) const;
    QList<Track> tracksOf(const QList<qsizetype>& rows) const;

    QList<LocalEntry> entries_;
    QHash<QString, qsizetype> byPath_;
    QList<Group> groups_;  // in the order their first entry was scanned
    QHash<QString, qsizetype> byAlbum_;
    QHash<QString, QList<qsizetype>> byArtist_;  // scan order
    QList<Artist> artists_;

    // Per entry.
    QList<qint32> groupOf_;  // -1 without an album
    QList<qint32> recordOf_;
    QList<QList<Artist>> trackArtists_;
    QList<QString> added_;

    QList<Album> records_;  // the first one is the empty album
};

}  // namespace local
