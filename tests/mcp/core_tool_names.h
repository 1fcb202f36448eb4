#pragma once

#include <QStringList>

// The tools a client lists before it discovers any: the core tools and the
// two that reach the lazy ones.
inline const QStringList kCoreAndMeta{"get_now_playing", "control_playback",   "search_music", "play_tracks",
                                      "manage_queue",    "mlv_discover_tools", "mlv_call_tool"};
