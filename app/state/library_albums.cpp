/*
 * Builds the views of source albums and keeps them, their track lists and their saved marks under
 * one key, "@<source>/<album id>". A shelf album enters the store just when its key is new,
 * whereas an album page replaces the view, the tracks and the mark together. albumOf and
 * albumTracks read the store back. The artists of a library are worked out from the lists passed
 * in, without touching the store.
 */
#include <QHash>
#include <algorithm>

#include "core/background_release.h"
#include "state/app_state.h"
#include "state/routes.h"

// View albums of other sources' albums, the album store with the track lists
// known for each album, and the artists derived for a library snapshot.

namespace {

// Shelf spines are 42 to 64 wide: a hash of 47, for example, gives 47 % 23 = 1 and so a width of
// 43.
constexpr double kSpineBase = 42;
constexpr uint kSpineSpread = 23;

QString joinedArtists(const Album& album)
{
    QStringList names;
    for (const Artist& artist : album.artists) names << artist.name;
    return names.join(QStringLiteral(", "));
}

// The fields a shelf album and a stored album page share.
data::Album sourceViewAlbum(const QString& sourceId, const Album& album)
{
    data::Album view;
    view.id = u'@' + sourceId + u'/' + album.id;
    view.name = album.name;
    view.artists = joinedArtists(album);
    view.imageUrl = album.imageUrl;
    view.year = album.year().value_or(0);
    // The route leads to the first artist and needs an id; otherwise it stays empty.
    if (!album.artists.isEmpty() && !album.artists.first().id.isEmpty())
        view.artistRoute = Route::remote(Route::Kind::remoteArtist, sourceId, album.artists.first().id).text();
    // A bare year is no date for parseTime, so released can be none while year is set.
    view.released = data::parseTime(album.released);
    view.copyright = album.copyright;
    return view;
}

// An artist's identity within one library: its id, else its lower-cased name.
QString artistKey(const Artist& artist) { return artist.id.isEmpty() ? artist.name.toLower() : artist.id; }

}  // namespace

data::Album AppState::_shelfAlbum(const QString& sourceId, const Album& album)
{
    data::Album view = sourceViewAlbum(sourceId, album);
    // Any stable spread of widths will do; it only has to stay put during a run.
    view.spineWidth = kSpineBase + double(qHash(album.id, 0) % kSpineSpread);
    // Converted to local time, unlike released, which is kept as parsed.
    view.added = data::parseLocalTime(album.added);
    view = _withCachedRelease(view);
    // A view already stored stays, so a shelf rebuild does not replace what an album page has put
    // there. The caller gets the new view either way.
    if (!_storedAlbums.contains(view.id)) _storedAlbums.insert(view.id, view);
    return view;
}

QString AppState::putAlbum(const QString& sourceId, const AlbumPage& page)
{
    return putAlbum(sourceId, page, albumTracksOf(sourceId, page));
}

// Uses no member data, so the list can be made apart from the storing and handed to the
// three-argument putAlbum.
QList<data::Track> AppState::albumTracksOf(const QString& sourceId, const AlbumPage& page)
{
    QList<data::Track> tracks;
    tracks.reserve(page.tracks.size());
    // Not through a conditional: its two kinds of operand would copy every track.
    for (const Track& t : page.tracks) {
        if (t.unavailable) continue;
        // A track that names its own source keeps it; the album's source is filled in where there
        // is none.
        if (t.source.isEmpty())
            tracks << data::Track::of(t.withSource(sourceId));
        else
            tracks << data::Track::of(t);
    }
    return tracks;
}

QString AppState::putAlbum(const QString& sourceId, const AlbumPage& page, QList<data::Track> tracks)
{
    data::Album view = sourceViewAlbum(sourceId, page.album);
    view.spineWidth = kSpineBase;
    view = _withCachedRelease(view);
    const QString key = view.id;
    _storedAlbums.insert(key, view);

    checkLiked(tracks);
    // The tracks stored before may be the last share of a long list.
    if (std::optional<QList<data::Track>> before = albumTracks(key)) {
        // Removed from the map first, so that the map's share is gone when the list is handed
        // over; otherwise the insert below could be the one to free it here.
        _albumTracks.remove(key);
        async::releaseInBackground(std::move(*before));
    }
    _albumTracks.insert(key, std::move(tracks));
    // The page's flag is taken as the truth and overrides an earlier mark in both directions.
    if (page.album.saved)
        savedAlbumKeys_.insert(key);
    else
        savedAlbumKeys_.remove(key);
    return key;
}

std::optional<data::Album> AppState::albumOf(const QString& key) const
{
    // Stored views go before local albums if both have the key.
    const auto stored = _storedAlbums.constFind(key);
    if (stored != _storedAlbums.constEnd()) return *stored;
    for (const data::Album& album : localAlbums_) {
        if (album.id == key) return album;
    }
    return std::nullopt;
}

std::optional<QList<data::Track>> AppState::albumTracks(const QString& key) const
{
    // None means that no list was stored; an empty list means the album is known but has no
    // playable track.
    const auto found = _albumTracks.constFind(key);
    if (found == _albumTracks.constEnd()) return std::nullopt;
    return *found;
}

QList<LibraryArtist> AppState::_libraryArtists(const QString& sourceId, const QList<data::Track>& tracks,
                                               const QList<data::Album>& albums, const QList<Artist>& sourceArtists)
{
    QHash<QString, qint64> counts;
    QHash<QString, Artist> remembered;
    QStringList order;
    QHash<QString, QString> trackImages;
    QHash<QString, QString> albumImages;
    // The first record of an artist wins. The separate list keeps the order of first appearance,
    // which a QHash does not.
    const auto remember = [&remembered, &order](const QString& key, const Artist& artist) {
        if (remembered.contains(key)) return;
        remembered.insert(key, artist);
        order << key;
    };

    for (const data::Track& t : tracks) {
        if (!t.track) continue;
        for (const Artist& artist : t.track->artists) {
            const QString key = artistKey(artist);
            // Counts tracks: one with two artists adds one to each.
            ++counts[key];
            remember(key, artist);
            if (!t.imageUrl.isEmpty() && !trackImages.contains(key)) trackImages.insert(key, t.imageUrl);
        }
    }
    for (const data::Album& album : albums) {
        for (const QString& name : album.artists.split(QStringLiteral(", "))) {
            const QString lower = name.toLower();
            // Album views hold joined names without ids, so their covers are filed by lower-cased
            // name.
            if (!albumImages.contains(lower)) albumImages.insert(lower, album.imageUrl);
            // With tracks present, albums supply covers alone, so that a count is not a mix of
            // tracks and albums. In a library without tracks, an artist on three albums gets a
            // count of 3.
            if (!tracks.isEmpty()) continue;
            ++counts[lower];
            Artist artist;
            artist.name = name;
            remember(lower, artist);
        }
    }

    // The source's own artist list takes precedence; the derived artists stand in when it is
    // empty.
    QList<Artist> candidates = sourceArtists;
    if (candidates.isEmpty()) {
        for (const QString& key : std::as_const(order)) candidates << remembered.value(key);
    }
    QList<LibraryArtist> artists;
    for (const Artist& candidate : std::as_const(candidates)) {
        // An album without artists splits into one empty name, which is dropped here.
        if (candidate.name.isEmpty()) continue;
        const QString key = artistKey(candidate);
        const QString lower = candidate.name.toLower();
        LibraryArtist artist;
        artist.id = candidate.id;
        artist.name = candidate.name;
        artist.ownImage = !candidate.imageUrl.isEmpty();
        if (artist.ownImage)
            artist.imageUrl = candidate.imageUrl;
        else
            artist.imageUrl = trackImages.value(key, albumImages.value(lower));
        if (!candidate.id.isEmpty())
            artist.route = Route::remote(Route::Kind::remoteArtist, sourceId, candidate.id).text();
        // Counts may be filed by id or by name. For a source artist with an id in a library
        // without tracks, the id is not found and the name's album count is used; with neither,
        // the count is 0.
        artist.count = counts.contains(key) ? counts.value(key) : counts.value(lower);
        artists << artist;
    }
    // Stable, so artists with equal counts keep the order of the candidates.
    std::stable_sort(artists.begin(), artists.end(),
                     [](const LibraryArtist& a, const LibraryArtist& b) { return a.count > b.count; });
    return artists;
}

data::Album AppState::_savedShelfAlbum(const data::Album& album, const QDateTime& added)
{
    data::Album saved;
    saved.id = album.id;
    saved.name = album.name;
    saved.artists = album.artists;
    saved.imageUrl = album.imageUrl;
    saved.year = album.year;
    saved.artistRoute = album.artistRoute;
    saved.spineWidth = kSpineBase + double(qHash(album.id, 0) % kSpineSpread);
    saved.added = added;
    return saved;
}
