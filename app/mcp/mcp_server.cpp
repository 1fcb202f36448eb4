#include "mcp/mcp_server.h"

McpServer::McpServer(AppState* app, std::function<void()> notify, QObject* parent)
    : QObject(parent), app_(app), notify_(std::move(notify))
{}

McpServer::~McpServer() = default;

// The transport arrives with the MCP server itself; until then the server
// keeps its settings and never listens.
QCoro::Task<void> McpServer::applyConfig(McpConfig config)
{
    config_ = std::move(config);
    if (!config_.enabled) co_await stop(false);
    if (notify_) notify_();
}

QCoro::Task<void> McpServer::stop(bool notify)
{
    listening_ = false;
    lastError_.clear();
    if (notify && notify_) notify_();
    emit stopped(notify);
    co_return;
}
