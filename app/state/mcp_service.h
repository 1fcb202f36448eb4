#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "state/mcp_config.h"

class AppState;

// Numbers of the tools the settings tab shows: core ones, the ones unlocked
// on demand, and both together.
struct McpToolCounts {
    int core = 0;
    int lazy = 0;
    int total = 0;
    bool operator==(const McpToolCounts&) const = default;
};

// What the application state needs of its MCP endpoint. The endpoint itself
// lives above the state and drives it; the shell hands its factory in through
// AppStateOptions::makeMcp.
class McpService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const McpConfig& config() const { return config_; }
    // Whether the endpoint accepts connections right now.
    virtual bool listening() const = 0;
    // Why the endpoint last failed to start or to listen, or empty.
    virtual QString lastError() const = 0;
    virtual int sessionCount() const = 0;
    virtual McpToolCounts toolCounts() const = 0;

    // Keeps config and brings the endpoint in line with it. A failure to
    // start is kept in lastError(); nothing is thrown.
    virtual QCoro::Task<void> applyConfig(McpConfig config) = 0;

    // Closes every session and the listening socket and clears lastError();
    // notifies the application state only when notify is true.
    virtual QCoro::Task<void> stop(bool notify = true) = 0;

signals:
    // The endpoint finished stopping; notified tells whether the application
    // state was notified.
    void stopped(bool notified);

protected:
    McpConfig config_;
};

// Builds the endpoint of a state; notify is the state's notifyListeners.
using McpServiceFactory = std::function<std::unique_ptr<McpService>(AppState& state, std::function<void()> notify)>;

// The endpoint of a state that was given no factory: it keeps its settings
// and never listens.
std::unique_ptr<McpService> makeInertMcpService(std::function<void()> notify);
