#include "state/app_state.h"

// The hooks that start the MCP server and store its settings.

namespace {

// Settings that ask for a token but carry none (an edited prefs.json) would
// otherwise serve without any check.
bool fillToken(McpConfig& config)
{
    if (!config.requireAuth || !config.token.isEmpty()) return false;
    config.token = McpConfig::generateToken();
    return true;
}

}  // namespace

QCoro::Task<void> AppState::startMcpIfEnabled()
{
    if (!mcpConfig_.enabled) co_return;
    if (fillToken(mcpConfig_)) _savePrefs(Json{{"mcp", mcpConfig_.toJson()}});
    co_await mcp().applyConfig(mcpConfig_);
}

QCoro::Task<void> AppState::updateMcpConfig(McpConfig config)
{
    fillToken(config);
    mcpConfig_ = config;
    _savePrefs(Json{{"mcp", config.toJson()}});
    co_await mcp().applyConfig(std::move(config));
    notifyListeners(StateArea::mcp);
}
