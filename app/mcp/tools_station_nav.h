#pragma once

#include <QList>

#include "mcp/tool_registry.h"

namespace mcp::tools_source {

// start_station, dislike_track, get_comments, post_comment, like_comment,
// list_sources, switch_source, rescan_local_library and navigate_to: the tools
// that act through the application state, so the window follows at once.
QList<McpTool> stationAndNavigationTools();

}  // namespace mcp::tools_source
