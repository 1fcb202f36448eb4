/*
 * Holds one shared filter value, created on first use as kAllPlaylists.
 */
#include "pages/library/playlist_filter.h"

namespace library {

IntNotifier& _playlistFilter()
{
    static IntNotifier filter(kAllPlaylists);
    return filter;
}

}  // namespace library
