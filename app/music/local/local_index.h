#pragma once

// The in-memory local library after a scan: the entries with their lookup
// maps, and the records (tracks, albums, artists) the local source answers
// with. Built once, never changed afterwards.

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
    LocalIndex() = default;
    explicit LocalIndex(QList<LocalEntry> entries);

    const QList<LocalEntry>& entries() const { return entries_; }
    // The entry of a track id (its path), or null when the scan did not index it.
    const LocalEntry* entry(const QString& path) const;

    Track track(const LocalEntry& entry) const;
    // The entry's album; the empty album for an entry without one.
    Album album(const LocalEntry& entry) const;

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

    std::optional<AlbumPage> albumPage(const QString& id) const;
    std::optional<ArtistPage> artistPage(const QString& id) const;

private:
    QList<Album> albumsOf(const QList<qsizetype>& rows) const;
    QList<Track> tracksOf(const QList<qsizetype>& rows) const;

    QList<LocalEntry> entries_;
    QHash<QString, qsizetype> byPath_;
    QHash<QString, QList<qsizetype>> byAlbum_;   // disc, track, path order
    QHash<QString, QList<qsizetype>> byArtist_;  // scan order
    QHash<QString, QString> albumAdded_;
    QList<Artist> artists_;
};

}  // namespace local
