#pragma once

#include <QList>

#include "mcp/tool_registry.h"

namespace mcp {

// get_now_playing, control_playback, search_music, play_tracks and
// manage_queue, followed by the two meta tools.
QList<McpTool> buildCoreTools();

}  // namespace mcp
