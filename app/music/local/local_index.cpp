#include "music/local/local_index.h"

#include <QSet>
#include <algorithm>
#include <numeric>

#include "music/local/library_paths.h"
#include "music/local/text_forms.h"

namespace local {

namespace {

Artist artistNamed(const QString& name) { return Artist{artistId(name), name, QString(), false}; }

QList<qsizetype> allRows(qsizetype count)
{
    QList<qsizetype> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

}  // namespace

QString artistId(const QString& name) { return QStringLiteral("ar:") + fold(name); }

QString albumId(const LocalEntry& entry)
{
    return QStringLiteral("al:") + fold(entry.albumArtist) + QChar(1) + fold(entry.album);
}

LocalIndex::LocalIndex(QList<LocalEntry> entries) : entries_(std::move(entries))
{
    QHash<QString, qint64> newest;
    QHash<QString, qsizetype> artistRows;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const LocalEntry& entry = entries_[i];
        byPath_.insert(entry.path, i);
        if (!entry.album.isEmpty()) {
            const QString id = albumId(entry);
            byAlbum_[id].append(i);
            const auto found = newest.constFind(id);
            if (found == newest.constEnd() || *found < entry.modified) newest.insert(id, entry.modified);
        }
        for (const QString& name : entry.artists) {
            const QString id = artistId(name);
            QList<qsizetype>& rows = byArtist_[id];
            if (rows.isEmpty() || rows.last() != i) rows.append(i);
            if (!artistRows.contains(id)) {
                artistRows.insert(id, artists_.size());
                artists_.append(artistNamed(name));
            }
        }
    }
    for (QList<qsizetype>& rows : byAlbum_) {
        std::sort(rows.begin(), rows.end(), [this](qsizetype a, qsizetype b) {
            const LocalEntry& x = entries_[a];
            const LocalEntry& y = entries_[b];
            if (x.discNumber != y.discNumber) return x.discNumber < y.discNumber;
            if (x.trackNumber != y.trackNumber) return x.trackNumber < y.trackNumber;
            return x.path < y.path;
        });
    }
    for (auto it = newest.constBegin(); it != newest.constEnd(); ++it)
        albumAdded_.insert(it.key(), timeText(it.value()));
    // An artist's id is its folded name behind a fixed prefix.
    std::sort(artists_.begin(), artists_.end(), [](const Artist& a, const Artist& b) { return a.id < b.id; });
}

const LocalEntry* LocalIndex::entry(const QString& path) const
{
    const auto found = byPath_.constFind(path);
    return found == byPath_.constEnd() ? nullptr : &entries_[*found];
}

Album LocalIndex::album(const LocalEntry& entry) const
{
    if (entry.album.isEmpty()) return {};
    Album album;
    album.id = albumId(entry);
    album.name = entry.album;
    album.imageUrl = fileUri(entry.cover);
    if (!entry.albumArtist.isEmpty()) album.artists.append(artistNamed(entry.albumArtist));
    if (entry.year >= 1) album.released = QString::number(entry.year);
    album.added = albumAdded_.value(album.id);
    return album;
}

Track LocalIndex::track(const LocalEntry& entry) const
{
    Track track;
    track.id = entry.path;
    track.name = entry.title;
    track.source = QStringLiteral("local");
    for (const QString& name : entry.artists) track.artists.append(artistNamed(name));
    track.album = album(entry);
    track.duration = entry.durationMs;
    track.added = timeText(entry.modified);
    return track;
}

QList<Track> LocalIndex::tracksOf(const QList<qsizetype>& rows) const
{
    QList<Track> tracks;
    tracks.reserve(rows.size());
    for (const qsizetype row : rows) tracks.append(track(entries_[row]));
    return tracks;
}

QList<Album> LocalIndex::albumsOf(const QList<qsizetype>& rows) const
{
    QList<Album> albums;
    QSet<QString> seen;
    for (const qsizetype row : rows) {
        const LocalEntry& entry = entries_[row];
        if (entry.album.isEmpty()) continue;
        const QString id = albumId(entry);
        if (seen.contains(id)) continue;
        seen.insert(id);
        albums.append(album(entry));
    }
    return albums;
}

QList<Track> LocalIndex::recentlyAdded(qsizetype count) const
{
    QList<qsizetype> rows = allRows(entries_.size());
    std::stable_sort(rows.begin(), rows.end(),
                     [this](qsizetype a, qsizetype b) { return entries_[a].modified > entries_[b].modified; });
    if (rows.size() > count) rows.resize(count);
    return tracksOf(rows);
}

QList<Track> LocalIndex::allTracks() const { return tracksOf(allRows(entries_.size())); }

QList<Album> LocalIndex::allAlbums() const { return albumsOf(allRows(entries_.size())); }

QList<Album> LocalIndex::albumsByName() const
{
    QList<Album> albums = allAlbums();
    std::stable_sort(albums.begin(), albums.end(),
                     [](const Album& a, const Album& b) { return fold(a.name) < fold(b.name); });
    return albums;
}

QList<Track> LocalIndex::tracksMatching(const QString& foldedQuery) const
{
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const LocalEntry& entry = entries_[i];
        const bool matches = fold(entry.title).contains(foldedQuery) || fold(entry.album).contains(foldedQuery) ||
                             std::any_of(entry.artists.begin(), entry.artists.end(),
                                         [&](const QString& name) { return fold(name).contains(foldedQuery); });
        if (matches) rows.append(i);
    }
    return tracksOf(rows);
}

QList<Album> LocalIndex::albumsMatching(const QString& foldedQuery) const
{
    QList<qsizetype> rows;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const LocalEntry& entry = entries_[i];
        if (fold(entry.album).contains(foldedQuery) || fold(entry.albumArtist).contains(foldedQuery)) rows.append(i);
    }
    return albumsOf(rows);
}

QList<Artist> LocalIndex::artistsMatching(const QString& foldedQuery) const
{
    QList<Artist> matches;
    for (const Artist& artist : artists_) {
        if (fold(artist.name).contains(foldedQuery)) matches.append(artist);
    }
    return matches;
}

std::optional<AlbumPage> LocalIndex::albumPage(const QString& id) const
{
    const auto found = byAlbum_.constFind(id);
    if (found == byAlbum_.constEnd()) return std::nullopt;
    return AlbumPage{album(entries_[found->front()]), tracksOf(*found)};
}

std::optional<ArtistPage> LocalIndex::artistPage(const QString& id) const
{
    const auto found = byArtist_.constFind(id);
    if (found == byArtist_.constEnd()) return std::nullopt;
    const LocalEntry& first = entries_[found->front()];
    const auto name =
        std::find_if(first.artists.begin(), first.artists.end(), [&id](const QString& n) { return artistId(n) == id; });
    ArtistPage page;
    page.artist = artistNamed(*name);
    page.tracks = tracksOf(*found);
    page.albums = albumsOf(*found);
    std::stable_sort(page.albums.begin(), page.albums.end(),
                     [](const Album& a, const Album& b) { return a.released > b.released; });
    return page;
}

}  // namespace local
