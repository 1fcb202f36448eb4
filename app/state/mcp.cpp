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
    if (!mcpConfig.enabled) co_return;
    if (fillToken(mcpConfig)) _savePrefs(Json{{"mcp", mcpConfig.toJson()}});
    co_await mcp().applyConfig(mcpConfig);
}

QCoro::Task<void> AppState::updateMcpConfig(McpConfig config)
{
    fillToken(config);
    mcpConfig = config;
    _savePrefs(Json{{"mcp", config.toJson()}});
    co_await mcp().applyConfig(std::move(config));
    notifyListeners();
}
