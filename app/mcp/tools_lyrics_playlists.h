#pragma once

#include <QList>

#include "mcp/tool_registry.h"

namespace mcp::tools_source {

// get_lyrics, list_playlists, get_playlist, create_playlist,
// add_to_playlist, remove_from_playlist and delete_playlist.
QList<McpTool> lyricsAndPlaylistTools();

}  // namespace mcp::tools_source
