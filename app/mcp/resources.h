#pragma once

#include <QString>

#include "core/json.h"

class AppState;

// The read-only resources of the MCP endpoint: what is playing, the queue and
// the loaded sources.
namespace mcp {

// The descriptors resources/list returns, in their fixed order.
Json resourceDescriptors();
// {"contents": [{"uri", "mimeType", "text"}]} for one of the three URIs,
// compared exactly; any other raises JsonRpcException(-32602).
Json readMcpResource(const QString& uri, const AppState& state);

// Playback state, progress, volume, modes and the current entry.
Json nowPlayingSnapshot(const AppState& state);
Json queueValue(const AppState& state);
Json sourcesValue(const AppState& state);

}  // namespace mcp
