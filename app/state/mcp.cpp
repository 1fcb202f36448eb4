#include <QPointer>

#include "mcp/mcp_server.h"
#include "state/app_state.h"

// The hooks that start the MCP server and store its settings.

QCoro::Task<void> AppState::startMcpIfEnabled()
{
    if (mcpConfig.enabled) co_await mcp().applyConfig(mcpConfig);
}

QCoro::Task<void> AppState::updateMcpConfig(McpConfig config)
{
    if (config.requireAuth && config.token.isEmpty()) config.token = McpConfig::generateToken();
    mcpConfig = config;
    _savePrefs(Json{{"mcp", config.toJson()}});
    QPointer<AppState> self(this);
    co_await mcp().applyConfig(std::move(config));
    if (self) notifyListeners();
}
