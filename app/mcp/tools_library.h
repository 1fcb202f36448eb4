#pragma once

#include <QList>

#include "mcp/tool_registry.h"

namespace mcp::tools_source {

// get_liked_tracks, like_track, get_saved_albums, get_recent_played,
// get_source_library, get_album, get_artist, get_similar_tracks, get_home and
// get_hot_searches.
QList<McpTool> libraryAndDiscoveryTools();

}  // namespace mcp::tools_source
