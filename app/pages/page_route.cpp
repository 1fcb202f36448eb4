/*
 * Maps a route kind to its page's name in a switch without a default, so compilers can warn when a
 * new kind is left out.
 */
#include "pages/page_route.h"

QString pageName(Route::Kind kind)
{
    switch (kind) {
        case Route::Kind::remoteAlbum: return QStringLiteral("RemoteAlbumPage");
        case Route::Kind::remoteArtist: return QStringLiteral("RemoteArtistPage");
        case Route::Kind::remotePlaylist: return QStringLiteral("RemotePlaylistPage");
        case Route::Kind::home:
        case Route::Kind::discover: return QStringLiteral("RemoteHomePage");
        case Route::Kind::search: return QStringLiteral("RemoteSearchPage");
        case Route::Kind::album: return QStringLiteral("AlbumPage");
        // Some kinds share a name, so the name alone does not identify the route; an unknown route
        // counts as the library.
        case Route::Kind::library:
        case Route::Kind::unknown: return QStringLiteral("LibraryPage");
        case Route::Kind::coverflow: return QStringLiteral("CoverflowPage");
        case Route::Kind::settings: return QStringLiteral("SettingsPage");
        case Route::Kind::profile: return QStringLiteral("ProfilePage");
    }
    return {};
}
