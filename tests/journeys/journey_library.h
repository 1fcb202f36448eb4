#pragma once

#include "journeys/journey_window.h"

namespace journey {

// Clicks the library header's tab (0 songs, 1 albums, 2 playlists, 3 artists)
// until the page shows it: a click that lands while the page is being built
// again (the plug-ins loading, a source switch) is lost, and a person clicks
// once more.
bool openLibraryTab(JourneyWindow& run, int index);

}  // namespace journey
