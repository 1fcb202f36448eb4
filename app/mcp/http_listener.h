#pragma once

#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>

#include "mcp/http_connection.h"

namespace mcp::http {

// Accepts connections on one address, up to Limits::maxConnections at once,
// and hands each request to the handler once the filter let its head pass.
class Listener : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(Connection* connection, const Request& request)>;

    Listener(HeadFilter filter, Handler handler, Limits limits = {}, QObject* parent = nullptr);
    ~Listener() override;

    // False with the reason in error when the address cannot be bound.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // Stops accepting and drops every open connection.
    void close();
    int connectionCount() const;

signals:
    // Accepting failed while listening (not a bind failure). Accepting
    // resumes a moment later.
    void failed(const QString& error);

private:
    class Private;
    std::unique_ptr<Private> d_;
};

}  // namespace mcp::http
