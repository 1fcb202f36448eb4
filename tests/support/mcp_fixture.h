#pragma once

#include <QSet>
#include <memory>
#include <optional>

#include "core/json.h"
#include "mcp/mcp_server.h"
#include "mcp/session.h"
#include "state/app_state.h"
#include "support/engine_double.h"
#include "support/fake_sources.h"
#include "support/temp_env.h"

// Every operation a source can name.
QSet<QString> allSourceOps();

// A port on 127.0.0.1 that nothing listens on at the moment.
quint16 freeLoopbackPort();

// A tool of a lazily unlocked toolset; without a handler it answers
// {"done": true}.
McpTool lazyTool(const char* name, const char* category, std::optional<QString> op, bool mutates = false,
                 McpToolHandler handler = {});

// An application state in a temporary home with the engine double, a fake
// source registered as "local" that offers every operation, and an MCP
// server over it that is not listening. Messages go straight to dispatch.
class McpFixture {
public:
    explicit McpFixture(McpServerOptions options = {});
    ~McpFixture();
    McpFixture(const McpFixture&) = delete;
    McpFixture& operator=(const McpFixture&) = delete;

    // Applies settings without listening (enabled stays false).
    void configure(bool lazyLoading, bool readOnly);

    // Dispatches one message within `session`.
    std::optional<Json> send(const Json& message);
    // The result envelope of a request {"jsonrpc", "id": 1, "method", "params"}.
    Json request(const char* method, const Json& params = Json::object());

    struct ToolAnswer {
        Json value;  // the text of the result parsed as JSON, or the text itself
        bool isError = false;
    };
    ToolAnswer tool(const QString& name, const Json& arguments = Json::object());
    // Names that tools/list gives to `session`.
    QStringList listedNames();

    TempHome home;
    EngineSlot slot;
    std::unique_ptr<AppState> app;
    std::shared_ptr<FakeSource> local;
    int changes = 0;
    std::unique_ptr<McpServer> server;
    std::shared_ptr<McpSession> session = std::make_shared<McpSession>(McpSession::newId());
};

// An event stream in memory: records its frames; while stuck, no flush
// completes before its time-out runs out.
class MemoryStream : public McpEventStream {
public:
    QList<QByteArray> frames;
    bool stuck = false;
    bool closed = false;

    void write(const QByteArray& bytes) override;
    QCoro::Task<bool> flush(std::chrono::milliseconds timeout) override;
    QCoro::Task<void> close(std::chrono::milliseconds timeout) override;
};
