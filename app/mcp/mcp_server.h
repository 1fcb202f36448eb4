#pragma once

#include <QCoroTask>
#include <QObject>
#include <functional>

#include "mcp/config.h"

class AppState;

// The MCP endpoint the application state owns. Created at first use; its
// constructor does no network work.
class McpServer : public QObject {
    Q_OBJECT

public:
    McpServer(AppState* app, std::function<void()> notify, QObject* parent = nullptr);
    ~McpServer() override;

    const McpConfig& config() const { return config_; }
    bool listening() const { return listening_; }
    // Why the server last failed to start, or empty.
    const QString& lastError() const { return lastError_; }

    // Keeps config and brings the server in line with it, then notifies the
    // application state. A failure to start is kept in lastError().
    QCoro::Task<void> applyConfig(McpConfig config);

    // Closes every session and the listening socket and clears lastError();
    // notifies the application state only when notify is true.
    QCoro::Task<void> stop(bool notify = true);

signals:
    // The server finished stopping; notified tells whether the application
    // state was notified.
    void stopped(bool notified);

private:
    AppState* app_;
    std::function<void()> notify_;
    McpConfig config_;
    bool listening_ = false;
    QString lastError_;
};
