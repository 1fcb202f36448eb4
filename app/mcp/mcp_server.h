#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/json.h"
#include "mcp/http_connection.h"
#include "mcp/json_rpc.h"
#include "mcp/tool_registry.h"
#include "state/mcp_service.h"

class AppState;
class McpSession;
namespace mcp::http {
class Listener;
}  // namespace mcp::http

// Timings and bounds of the endpoint; tests shorten the timings.
struct McpServerOptions {
    static constexpr std::chrono::milliseconds kPingInterval = std::chrono::seconds(25);
    static constexpr std::chrono::seconds kSessionIdle{1800};
    std::chrono::milliseconds pingInterval = kPingInterval;
    std::chrono::seconds sessionIdle = kSessionIdle;
    std::chrono::milliseconds writeTimeout{5000};
    // Registered sessions and open streams per session. A new session takes
    // the place of the least recently seen one that has no open stream; when
    // every session has one, initializing is refused. A new stream of a
    // session beyond the bound replaces its oldest.
    int maxSessions = 64;
    int maxStreamsPerSession = 8;
    // Messages in one batch, and bytes of one POST answer: a batch's elements
    // past the answer bound are answered with an error instead of being run.
    int maxBatchLength = 100;
    qsizetype maxAnswerBytes = mcp::kMaxAnswerBytes;
    mcp::http::Limits http;
    // When sessions were last seen; monotonic, so it costs no time-zone work.
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
    // The tools of the registry; empty: the core, meta and lazy tools.
    QList<McpTool> tools;
};

// The MCP endpoint: a Streamable HTTP server on 127.0.0.1 that drives the
// application state. Lives on the main loop.
class McpServer final : public McpService {
    Q_OBJECT

public:
    McpServer(AppState& state, std::function<void()> onChanged, McpServerOptions options = {});
    ~McpServer() override;

    static McpServiceFactory factory(McpServerOptions options = {});

    bool listening() const override { return listener_ != nullptr; }
    QString lastError() const override { return lastError_; }
    int sessionCount() const override { return int(sessions_.size()); }
    McpToolCounts toolCounts() const override;
    QCoro::Task<void> applyConfig(McpConfig config) override;
    QCoro::Task<void> stop(bool notify = true) override;

    // The bound port while listening, else 0.
    quint16 port() const;
    const McpToolRegistry& registry() const { return registry_; }
    // The registered session of that id, or nullptr.
    std::shared_ptr<McpSession> session(const QString& id) const;
    // The registered sessions, in registration order.
    const QList<std::shared_ptr<McpSession>>& sessions() const { return sessions_; }
    const QString& sourceFingerprint() const { return sourceFingerprint_; }

    // Handles one JSON-RPC message of a POST body; none for a notification.
    QCoro::Task<std::optional<Json>> dispatch(Json message, std::shared_ptr<McpSession> session);

    // Closes the sessions that have no open stream and were last seen more
    // than the idle time ago.
    void dropIdleSessions();
    // Sends the frame to every stream of every registered session.
    void broadcast(const QByteArray& frame);
    // The fingerprint of the registered sources and their operations.
    static QString computeFingerprint(const AppState& state);

private:
    QCoro::Task<void> start(int port);
    // Tells the sessions when a change of the sources changed the tool list.
    void onAppStateChanged();
    void onPing();
    void changed();
    std::chrono::steady_clock::time_point now() const { return options_.clock(); }

    // Dispatch.
    QCoro::Task<Json> onInitialize(Json params);
    QCoro::Task<Json> onToolsCall(Json params, std::shared_ptr<McpSession> session);
    Json onResourcesRead(const Json& params);

    // Transport.
    std::optional<mcp::http::Response> screenHead(const mcp::http::Request& head) const;
    void handleHttp(mcp::http::Connection* connection, const mcp::http::Request& request);
    QCoro::Task<void> handlePost(QPointer<mcp::http::Connection> connection, mcp::http::Request request);
    QCoro::Task<void> handleSse(QPointer<mcp::http::Connection> connection, mcp::http::Request request);
    QCoro::Task<void> handleDelete(QPointer<mcp::http::Connection> connection, mcp::http::Request request);
    std::shared_ptr<McpSession> sessionFor(const mcp::http::Request& request, bool initialize);
    // Whether a new session can be registered now.
    bool roomForSession() const;
    std::shared_ptr<McpSession> registerSession();
    bool tokenMatches(const QByteArray& authorization) const;

    AppState& state_;
    std::function<void()> onChanged_;
    McpServerOptions options_;
    McpToolRegistry registry_;
    std::unique_ptr<mcp::http::Listener> listener_;
    QList<std::shared_ptr<McpSession>> sessions_;  // in registration order
    QString lastError_;
    QString sourceFingerprint_;
    QMetaObject::Connection stateListener_;
    QTimer pingTimer_;
};
