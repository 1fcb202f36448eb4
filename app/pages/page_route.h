#pragma once

// What a route shows: the page the page host builds for it and that page's
// arguments. The host's route table (PageHost::_page) makes one per route;
// pages read their arguments from it.

#include <QString>

enum class PageKind {
    remoteAlbum,
    remoteArtist,
    remotePlaylist,
    remoteHome,
    remoteSearch,
    album,
    library,
    coverflow,
    settings,
    profile,
};

struct PageRoute {
    PageKind kind = PageKind::library;
    // The source of remote pages (the id after "@", the page source of the
    // home and discover pages, the current source of the search page).
    QString sourceId;
    // The decoded item id of remote album, artist and playlist pages.
    QString itemId;
    // The tab of the library and cover-flow pages.
    QString tab = QStringLiteral("albums");
    // The decoded key of a stored or local album.
    QString albumKey;
    // The remote home page shows the home or the discover page.
    bool home = false;
    bool discover = false;
    QString title;

    bool operator==(const PageRoute&) const = default;

    static PageRoute libraryAlbums() { return PageRoute{}; }
};

// A page whose instance the host keeps for several routes (routes with the
// same switch key, such as the library's tabs) is told each new one.
class RoutedPage {
public:
    virtual ~RoutedPage() = default;
    virtual void showRoute(const PageRoute& route) = 0;
};

// The design's name of the page of a route ("LibraryPage", "RemoteAlbumPage" ...).
QString pageName(PageKind kind);
