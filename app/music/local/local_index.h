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
    LocalIndex(const LocalIndex&) = default;
    LocalIndex(LocalIndex&&) noexcept = default;
    LocalIndex& operator=(const LocalIndex&) = default;
    LocalIndex& operator=(LocalIndex&&) noexcept = default;
    // The last owner of a scan's entries frees them track by track: that
    // announces itself as a step (core/step_probe.h).
    ~LocalIndex();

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

    // One page of the matches of a folded, non-empty query (`size` of them
    // after skipping `offset`) and how many there are in all. Records are
    // made only for the page.
    template <typename T>
    struct Matches {
        QList<T> page;
        qsizetype count = 0;

        // Counts one more match, and makes its record when it falls on the
        // page.
        template <typename Make>
        void add(qsizetype offset, qsizetype size, Make&& make)
        {
            if (count >= offset && page.size() < size) page.append(make());
            ++count;
        }
    };
    Matches<Track> tracksMatching(const QString& foldedQuery, qsizetype offset, qsizetype size) const;
    Matches<Album> albumsMatching(const QString& foldedQuery, qsizetype offset, qsizetype size) const;
    Matches<Artist> artistsMatching(const QString& foldedQuery, qsizetype offset, qsizetype size) const;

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

    const QList<Artist>& artistsOf(qsizetype row) const { return artistLists_[listOf_[row]]; }
    QStringView foldedTitle(qsizetype row) const;

    // Per entry.
    QList<qint32> groupOf_;  // -1 without an album
    QList<qint32> recordOf_;
    QList<qint32> listOf_;  // its artists in artistLists_
    QList<QString> added_;
    // The folded titles one after another: entry i's runs from
    // titleStarts_[i] to titleStarts_[i + 1].
    QString foldedTitles_;
    QList<qsizetype> titleStarts_;

    QList<QList<Artist>> artistLists_;  // each distinct list of track artists once

    QList<Album> records_;  // the first one is the empty album
};

}  // namespace local
