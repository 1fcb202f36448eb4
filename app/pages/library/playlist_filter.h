#pragma once

// Which playlists the library's playlists tab shows: 0 all, 1 the account's
// own, 2 saved ones. Kept while the program runs, across sources and tab
// switches, and never saved.

#include "core/value_notifier.h"

namespace library {

inline constexpr int kAllPlaylists = 0;
inline constexpr int kOwnPlaylists = 1;
inline constexpr int kSavedPlaylists = 2;

IntNotifier& _playlistFilter();

}  // namespace library
