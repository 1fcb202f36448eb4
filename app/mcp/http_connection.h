#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class McpEventStream;

// A small HTTP/1.1 server layer for the MCP endpoint: one request at a time
// per connection, keep-alive and pipelining, bodies by length or in chunks,
// and responses that stay open as event streams. Sizes and times are bounded
// so that a client cannot make the program hold more than a few MiB for one
// connection, nor keep a connection without sending a request.
namespace mcp::http {

struct Limits {
    qsizetype maxHeaderBytes = 64 * 1024;
    qsizetype maxBodyBytes = 4 * 1024 * 1024;
    // Open connections at most. A new connection beyond it takes the place of
    // the connection that has waited longest for a request; when every one is
    // busy (a request being handled, an event stream) it is refused.
    int maxConnections = 256;
    // The complete head of a request must arrive this long after the
    // connection opened or after the first byte of a later request.
    std::chrono::milliseconds headerTimeout = std::chrono::seconds(10);
    // The whole body must arrive this long after its head, however it trickles.
    std::chrono::milliseconds bodyTimeout = std::chrono::seconds(30);
    // A kept-alive connection that begins no new request this long is closed.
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
    // How many times the header was sent.
    int headerCount(const QByteArray& lowerName) const;
    // The first value of the header (trimmed), or empty.
    QByteArray header(const QByteArray& lowerName) const;
    // Every value of the header, in order.
    QList<QByteArray> headerValues(const QByteArray& lowerName) const;
};

struct Response {
    int status = 200;
    Headers headers;
    QByteArray body;
};

QByteArray reasonPhrase(int status);

// Looks at a request once its head has arrived, before any of its body is
// read. A response answers the request there; its body is then never read.
using HeadFilter = std::function<std::optional<Response>(const Request& head)>;

// One accepted connection. It reads a request, hands it out with
// requestReady and takes the next one only after respond() (or never, once the
// connection became an event stream). Requests that arrived meanwhile wait in
// a bounded buffer; the next one is taken from the event loop, so answering
// never nests inside answering. It deletes itself once closed.
class Connection : public QObject {
    Q_OBJECT

public:
    Connection(QTcpSocket* socket, Limits limits, HeadFilter filter, QObject* parent = nullptr);
    ~Connection() override;

    // Sends a complete response; afterwards the next request is read, unless
    // the connection is to be closed.
    void respond(const Response& response);
    // Sends the head of a response whose body is an event stream that ends
    // when the connection closes; the connection is then the stream's.
    std::shared_ptr<McpEventStream> beginStream(const Response& head);
    // Drops the connection at once.
    void abort();

    bool isOpen() const;
    // Whether the connection may give way to a new one: it waits for a
    // request (none begun, or its head incomplete), or it is closing.
    bool mayGiveWay() const;
    bool isClosing() const { return phase_ == Phase::closing; }
    // Milliseconds since it began waiting for its current request.
    qint64 waitingFor() const { return waiting_.elapsed(); }

signals:
    void requestReady(const mcp::http::Request& request);

private:
    enum class Phase { head, body, chunkSize, chunkData, chunkTrailer, waiting, streaming, closing };
    enum class Step { needMore, complete, answered, stop };

    void onReadyRead();
    void onBytesWritten();
    void onDeadline();
    // Takes buffered requests one after another, a few per turn of the loop.
    void process();
    void scheduleProcess();
    void pull();
    Step parse();
    bool parseHead(qsizetype end);
    bool bodyFollows() const;
    void beginWaitingForRequest();
    void fail(int status);
    void writeResponse(const Response& response, bool close);
    void closeAfterWrite();
    void startDeadline(std::chrono::milliseconds after);

    QPointer<QTcpSocket> socket_;
    Limits limits_;
    HeadFilter filter_;
    QByteArray buffer_;
    Phase phase_ = Phase::head;
    Request request_;
    qsizetype remaining_ = 0;
    bool keepAlive_ = true;
    // The current request's head has begun (its deadline runs); false while a
    // kept-alive connection idles between requests.
    bool headBegun_ = true;
    bool processing_ = false;
    bool processQueued_ = false;
    bool blockedOnWrite_ = false;
    QTimer deadline_;
    QElapsedTimer waiting_;
};

}  // namespace mcp::http
