/*
 * Turns the lists of the current source's library into covers: the tab picks a list, and one
 * builder per kind of list fills in the caption, picture, page and play action. The play actions
 * hold the AppState by reference, so no item may be played after it is gone. The keys written here
 * are what playingIn() later compares with the state's current track and queue origin, so their
 * spelling has to agree with the origin that playback sets.
 */
#include "pages/coverflow/item.h"

#include "core/async.h"
#include "l10n/l10n.h"
#include "pages/coverflow/labels.h"
#include "state/app_state.h"
#include "state/routes.h"
#include "state/source_library.h"

namespace coverflow {

namespace {

const QString kLibraryOrigin = QStringLiteral("library");

// Songs get neither a route nor an origin key, so they are matched by track key alone. Each action
// hands over the whole list with its own row, not just the one track.
QList<Item> songItems(AppState& state, const FrozenList<data::Track>& tracks)
{
    QList<Item> items;
    items.reserve(tracks->size());
    for (qsizetype i = 0; i < tracks->size(); ++i) {
        const data::Track& t = tracks->at(i);
        Item item;
        item.title = t.name;
        item.subtitle = t.artists;
        item.imageUrl = t.imageUrl;
        item.trackKey = t.key();
        // The list object is shared and never changes: the action keeps it.
        item.play = [&state, tracks, i] { state.playList(*tracks, kLibraryOrigin, {}, std::nullopt, i); };
        items << item;
    }
    return items;
}

QList<Item> albumItems(AppState& state, const QList<data::Album>& albums)
{
    QList<Item> items;
    items.reserve(albums.size());
    for (const data::Album& a : albums) {
        Item item;
        item.title = a.name;
        item.subtitle = a.artists;
        item.imageUrl = a.imageUrl;
        item.route = AppState::albumRoute(a.id);
        item.originKey = QStringLiteral("album:") + a.id;
        // The action runs long after this loop, when the reference to the album may be dead, so it
        // captures a copy of the id.
        const QString key = a.id;
        item.play = [&state, key] { async::start(state.playAlbumById(key), QStringLiteral("cover flow: ")); };
        items << item;
    }
    return items;
}

QList<Item> playlistItems(AppState& state, const QList<Playlist>& playlists)
{
    // Read once, so that route, origin key and play action name the same source even if the
    // current one changes later.
    const QString source = state.sourceId();
    QList<Item> items;
    items.reserve(playlists.size());
    for (const Playlist& p : playlists) {
        Item item;
        item.title = p.name;
        // With no owner, 12 tracks give the count text for 12, while a count of 0 leaves the line
        // empty.
        item.subtitle = !p.owner.isEmpty()  ? p.owner
                        : p.trackCount >= 1 ? l10n::L().countTracks(p.trackCount)
                                            : QString();
        item.imageUrl = p.imageUrl;
        item.route = Route::remote(Route::Kind::remotePlaylist, source, p.id).text();
        item.originKey = QStringLiteral("playlist:") + source + QLatin1Char('/') + p.id;
        const QString id = p.id;
        item.play = [&state, source, id] {
            async::start(state.playPlaylist(source, id), QStringLiteral("cover flow: "));
        };
        items << item;
    }
    return items;
}

QList<Item> artistItems(AppState& state, const QList<LibraryArtist>& artists, bool hasTracks)
{
    const QString source = state.sourceId();
    QList<Item> items;
    items.reserve(artists.size());
    for (const LibraryArtist& a : artists) {
        Item item;
        item.title = a.name;
        // The count is worded as songs when the library has tracks and as albums otherwise; zero
        // shows nothing.
        if (a.count > 0) item.subtitle = hasTracks ? l10n::L().countSongs(a.count) : l10n::L().countAlbums(a.count);
        item.imageUrl = a.imageUrl;
        item.route = a.route;
        // Id "7" of source "s" gives "artist:s/7"; without an id the key is the bare name in lower
        // case.
        item.originKey =
            a.id.isEmpty() ? a.name.toLower() : QStringLiteral("artist:") + source + QLatin1Char('/') + a.id;
        item.artist = true;
        item.artistId = a.id;
        item.ownPicture = a.ownImage;
        const QString id = a.id;
        const QString name = a.name;
        item.play = [&state, source, id, name] {
            async::start(state.playArtistShuffle(source, id, name), QStringLiteral("cover flow: "));
        };
        items << item;
    }
    return items;
}

}  // namespace

bool Item::playingIn(const AppState& state) const
{
    if (trackKey && state.hasQueue() && *trackKey == state.track().key()) return true;
    // An empty origin is ruled out first, because an artist with neither id nor name has an empty
    // key that would equal it.
    return originKey && !state.from().isEmpty() && *originKey == state.from();
}

QList<Item> buildItems(AppState& state, int tab)
{
    // This copy of the pointer keeps the library alive while its lists are read.
    const std::shared_ptr<SourceLibrary> library = state.library();
    if (!library) return {};
    switch (tab) {
        case albums: return albumItems(state, *library->albums);
        case playlists: return playlistItems(state, *library->playlists);
        case artists: return artistItems(state, *library->artists, !library->tracks->isEmpty());
        default: return songItems(state, library->tracks);
    }
}

}  // namespace coverflow
