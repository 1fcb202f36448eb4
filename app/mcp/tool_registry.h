#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/json.h"
#include "mcp/json_rpc.h"
#include "state/mcp_config.h"
#include "state/mcp_service.h"

class AppState;
class McpSession;
class McpToolRegistry;

// What a tool handler works with; a new one for every call.
struct McpCallContext {
    AppState* state = nullptr;
    McpConfig config;
    std::shared_ptr<McpSession> session;  // possibly one that serves a single request
    const McpToolRegistry* registry = nullptr;
    // The most the call's answer may hold, in bytes: a tool whose value
    // grows with what a source gives stops building it there.
    qsizetype answerBound = 0;
};

// A handler's value becomes the tool result; null stands for "nothing to
// report" and is answered with {"ok": true}.
using McpToolHandler = std::function<QCoro::Task<Json>(Json arguments, McpCallContext context)>;

struct McpTool {
    QString name;
    QString category;  // "core", "meta", or a lazy toolset's name
    QString description;
    Json inputSchema;
    McpToolHandler handler;
    bool core = false;
    bool meta = false;  // a discovery tool: listed only in lazy mode, never counted
    bool readOnlyHint = false;
    bool destructiveHint = false;
    bool idempotentHint = false;
    bool mutatesData = false;  // unavailable in read-only mode
    std::optional<QString> requiredOp;

    // {"name", "description", "inputSchema", "annotations"}.
    Json toMcpSchema() const;
    // {"name", "category", "description"} and the mutating and destructive marks.
    Json toSummary() const;
};

class McpToolRegistry {
public:
    // answerBound: the most one answer may hold, in bytes.
    explicit McpToolRegistry(QList<McpTool> tools, qsizetype answerBound = mcp::kMaxAnswerBytes);

    // The tool of that name, or nullptr.
    const McpTool* operator[](const QString& name) const;
    const QList<McpTool>& tools() const { return tools_; }

    bool isAvailable(const McpTool& tool, const AppState& state, const McpConfig& config) const;
    // tools/list entries for the session; in lazy mode only what is core,
    // meta or unlocked in it.
    Json listTools(const AppState& state, const McpConfig& config, const McpSession& session) const;
    // Runs the tool and wraps its value or failure as a tool result; never throws.
    QCoro::Task<Json> callTool(QString name, Json arguments, AppState* state, McpConfig config,
                               std::shared_ptr<McpSession> session) const;
    Json discoverTools(const AppState& state, const McpConfig& config, McpSession& session, QString category,
                       bool enable, bool includeSchema, QString query) const;
    McpToolCounts counts(const AppState& state, const McpConfig& config) const;

private:
    QList<McpTool> tools_;
    QHash<QString, qsizetype> byName_;
    qsizetype answerBound_;
};

namespace mcp {

// mlv_discover_tools and mlv_call_tool.
QList<McpTool> buildMetaTools();

}  // namespace mcp
