#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;
class McpEventStream;

// A small HTTP/1.1 server layer for the MCP endpoint: one request at a time
// per connection, keep-alive, bodies by length or in chunks, and responses
// that stay open as event streams. Sizes are capped so that a client cannot
// make the program hold more than a few MiB for one request.
namespace mcp::http {

struct Limits {
    qsizetype maxHeaderBytes = 64 * 1024;
    qsizetype maxBodyBytes = 4 * 1024 * 1024;
    // A connection that sends nothing this long between requests is closed.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(120);
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QByteArray target;  // as sent, with the query
    QByteArray path;    // without the query
    Headers headers;    // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray& lowerName) const;
    // The first value of the header (trimmed), or empty.
    QByteArray header(const QByteArray& lowerName) const;
};

struct Response {
    int status = 200;
    Headers headers;
    QByteArray body;
};

QByteArray reasonPhrase(int status);

// One accepted connection. It reads a request, hands it out with
// requestReady and reads nothing more until respond() (or until the
// connection became an event stream). It deletes itself once closed.
class Connection : public QObject {
    Q_OBJECT

public:
    Connection(QTcpSocket* socket, Limits limits, QObject* parent = nullptr);
    ~Connection() override;

    // Sends a complete response; afterwards the next request is read, unless
    // the connection is to be closed.
    void respond(const Response& response);
    // Sends the head of a response whose body is an event stream that ends
    // when the connection closes; the connection is then the stream's.
    std::shared_ptr<McpEventStream> beginStream(const Response& head);
    // Drops the connection at once.
    void abort();

signals:
    void requestReady(const mcp::http::Request& request);

private:
    enum class Phase { head, body, chunkSize, chunkData, chunkTrailer, waiting, streaming, closing };

    void onReadyRead();
    void parse();
    bool parseHead(qsizetype end);
    void finishRequest();
    void fail(int status);
    void writeResponse(const Response& response, bool close);
    void closeAfterWrite();

    QPointer<QTcpSocket> socket_;
    Limits limits_;
    QByteArray buffer_;
    Phase phase_ = Phase::head;
    Request request_;
    qsizetype remaining_ = 0;
    bool keepAlive_ = true;
    QTimer idle_;
};

// Accepts connections on one address and hands each request to the handler.
class Listener : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(Connection* connection, const Request& request)>;

    explicit Listener(Handler handler, Limits limits = {}, QObject* parent = nullptr);
    ~Listener() override;

    // False with the reason in error when the address cannot be bound.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // Stops accepting and drops every open connection.
    void close();

signals:
    // Accepting failed while listening (not a bind failure).
    void failed(const QString& error);

private:
    class Private;
    std::unique_ptr<Private> d_;
};

}  // namespace mcp::http
