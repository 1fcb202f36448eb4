#include "pages/page_route.h"

QString pageName(PageKind kind)
{
    switch (kind) {
        case PageKind::remoteAlbum: return QStringLiteral("RemoteAlbumPage");
        case PageKind::remoteArtist: return QStringLiteral("RemoteArtistPage");
        case PageKind::remotePlaylist: return QStringLiteral("RemotePlaylistPage");
        case PageKind::remoteHome: return QStringLiteral("RemoteHomePage");
        case PageKind::remoteSearch: return QStringLiteral("RemoteSearchPage");
        case PageKind::album: return QStringLiteral("AlbumPage");
        case PageKind::library: return QStringLiteral("LibraryPage");
        case PageKind::coverflow: return QStringLiteral("CoverflowPage");
        case PageKind::settings: return QStringLiteral("SettingsPage");
        case PageKind::profile: return QStringLiteral("ProfilePage");
    }
    return {};
}
