#pragma once

// What the page host hands its pages: the route each one shows, resolved by
// the host's route table (PageHost::routeOf). Pages read their arguments
// from it.

#include <QString>

#include "state/routes.h"

// A page whose instance the host keeps for several routes (routes with the
// same switch key, such as the library's tabs) is told each new one.
class RoutedPage {
public:
    virtual ~RoutedPage() = default;
    virtual void showRoute(const Route& route) = 0;
};

// The design's name of the page of a route kind ("LibraryPage", "RemoteAlbumPage" ...).
QString pageName(Route::Kind kind);
