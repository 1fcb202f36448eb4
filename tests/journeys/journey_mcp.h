#pragma once

// An MCP client over real HTTP, as an assistant on the same machine talks to
// the program's endpoint: initialize (the session id comes back in a header),
// then JSON-RPC requests within that session.

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/json.h"

namespace journey {

class McpHttpClient {
public:
    explicit McpHttpClient(quint16 port, QString token = QString());

    // Opens a session; false when the endpoint does not answer it.
    bool initialize();
    const QByteArray& sessionId() const { return session_; }

    // One request; the "result" member of its answer, or none when it
    // failed (lastError() then starts "HTTP <status>" for a refused request,
    // else holds the error answer).
    std::optional<Json> request(const QString& method, const Json& params = Json::object());
    // A tools/call; the first text content parsed as JSON (or as the text
    // itself), none when the call failed or answered an error.
    std::optional<Json> callTool(const QString& name, const Json& arguments);

    const QString& lastError() const { return error_; }

private:
    struct McpAnswer {
        int status = 0;
        QByteArray session;
        std::optional<Json> message;
    };
    McpAnswer post(const Json& message);

    quint16 port_;
    QString token_;
    QByteArray session_;
    int nextId_ = 1;
    QString error_;
};

}  // namespace journey
