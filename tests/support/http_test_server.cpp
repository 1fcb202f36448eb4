/*
 * Runs a test server on the event loop of the thread it lives in. A listener accepts a socket, in
 * TLS if it has a certificate, and onNewConnection() wires it up. onReadyRead() gathers bytes
 * until one request is complete, records it and picks the answer from the handler or the routes.
 * That answer goes straight to respond() or waits in held_ until releaseHeld(). Each answer closes
 * its connection, so a client connects anew for every request.
 */
#include "support/http_test_server.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

HttpTestResponse HttpTestResponse::ok(const QByteArray& body, const QByteArray& contentType)
{
    HttpTestResponse r;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

HttpTestResponse HttpTestResponse::withStatus(int code, const QByteArray& body)
{
    HttpTestResponse r;
    r.status = code;
    r.body = body;
    return r;
}

// Without a "bytes=" range the whole body goes out with status 200. For "bytes=100-" on a body of
// 1000 bytes the answer is 206 with the last 900 bytes and "Content-Range: bytes 100-999/1000".
// The start is capped at the body's size.
HttpTestResponse HttpTestResponse::ranged(const HttpTestRequest& request, const QByteArray& body,
                                          const QByteArray& contentType)
{
    HttpTestResponse response = ok(body, contentType);
    response.headers.append({"Accept-Ranges", QByteArrayLiteral("bytes")});
    const QByteArray range = request.header("Range");
    if (!range.startsWith("bytes=")) return response;
    const qsizetype from = std::min(range.mid(6).split('-').value(0).toLongLong(), body.size());
    response.status = 206;
    response.body = body.mid(from);
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                  QByteArray::number(body.size() - 1) + '/' +
                                                  QByteArray::number(body.size())});
    return response;
}

HttpTestServer::HttpTestServer(QObject* parent) : HttpTestServer(QHostAddress(QHostAddress::LocalHost), {}, parent) {}

HttpTestServer::HttpTestServer(const QHostAddress& address, std::optional<TestCertificate> tls, QObject* parent)
    : QObject(parent)
{
    // Set before listening, because incomingConnection() reads it for each connection. Port 0
    // below lets the system choose a free port, which port() then reports.
    server_.tls = std::move(tls);
    connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(server_); });
    if (!server_.listen(address, 0)) qFatal("test server: cannot listen on %s", qPrintable(address.toString()));
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::listenAlso(const QHostAddress& address)
{
    // Each listener has its own heap object, so the reference the lambda below captures stays
    // valid when also_ grows.
    auto& listener = *also_.emplace_back(std::make_unique<Listener>());
    listener.tls = server_.tls;
    connect(&listener, &QTcpServer::newConnection, this, [this, &listener] { onNewConnection(listener); });
    if (!listener.listen(address, 0)) qFatal("test server: cannot listen on %s", qPrintable(address.toString()));
    return listener.serverPort();
}

// Replaces the plain socket QTcpServer would create with one that speaks TLS. The certificate and
// key must be in place before the handshake starts, and addPendingConnection() is what makes the
// socket reach nextPendingConnection() like any other. VerifyNone means the client is not asked
// for a certificate.
void HttpTestServer::Listener::incomingConnection(qintptr descriptor)
{
    if (!tls) return QTcpServer::incomingConnection(descriptor);
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tls->certificate);
    configuration.setPrivateKey(tls->key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(configuration);
    socket->startServerEncryption();
    addPendingConnection(socket);
}

quint16 HttpTestServer::port() const { return server_.serverPort(); }

QString HttpTestServer::url(const QString& path) const
{
    const QHostAddress address = server_.serverAddress();
    const QString host =
        address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
    return QStringLiteral("%1://%2:%3%4").arg(server_.tls ? u"https" : u"http", host).arg(port()).arg(path);
}

void HttpTestServer::setHandler(Handler handler) { handler_ = std::move(handler); }

void HttpTestServer::route(const QByteArray& path, const HttpTestResponse& response) { routes_.insert(path, response); }

int HttpTestServer::requestCount(const QByteArray& path) const
{
    if (path.isEmpty()) return int(requests_.size());
    int n = 0;
    // path() drops the query, so "/a?x=1" and "/a" count as the same path.
    for (const auto& r : requests_) n += r.path() == path ? 1 : 0;
    return n;
}

void HttpTestServer::releaseHeld()
{
    // Emptied before the first answer goes out, so an answer held from now on waits for the next
    // call. A socket that was deleted in the meantime is skipped.
    const auto held = std::exchange(held_, {});
    for (const auto& [socket, response] : held) {
        if (!socket) continue;
        HttpTestResponse r = response;
        r.hold = false;
        respond(socket, r);
    }
}

void HttpTestServer::onNewConnection(QTcpServer& listener)
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each batch of bytes and returns until the request is whole. With the blank line found
// at 100 and a Content-Length of 20, it waits for 100 + 4 + 20 = 124 bytes. A missing length
// counts as 0.
void HttpTestServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    HttpTestRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.mid(headerEnd + 4, length);
    // The last use of the reference into buffers_: the signal and the handler below run outside
    // code, and if that lets another socket add its buffer, the hash may move its entries.
    buffer.clear();

    requests_.append(request);
    emit requestReceived(request);

    HttpTestResponse response = HttpTestResponse::withStatus(404, "not found");
    // A handler takes every request; the routes are looked at only when none is set.
    if (handler_)
        response = handler_(request);
    else if (routes_.contains(request.path()))
        response = routes_.value(request.path());

    if (response.hold) {
        // The socket stays open while its answer waits. The QPointer turns null if the client
        // leaves and the socket is deleted.
        held_.append({QPointer<QTcpSocket>(socket), response});
        maxHeld_ = std::max(maxHeld_, int(held_.size()));
        return;
    }
    respond(socket, response);
}

void HttpTestServer::respond(QTcpSocket* socket, const HttpTestResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    if (!response.omitContentLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    if (response.chunkSize <= 0) {
        socket->write(response.body);
        // Closes only after the bytes already written have been sent. Without a Content-Length
        // this close is what marks the end of the body.
        socket->disconnectFromHost();
        return;
    }
    // Send the body piece by piece; stops when the client goes away.
    QPointer<QTcpSocket> guarded(socket);
    // Shared, because the lambda's own captures are const and the position must last from one tick
    // to the next. The response is captured by copy since the caller's may be gone by then. For
    // 2500 bytes in pieces of 1000, three ticks send 1000, 1000 and 500, the first after one
    // delay.
    auto offset = std::make_shared<qsizetype>(0);
    auto timer = new QTimer(socket);
    timer->setInterval(response.chunkDelayMs);
    connect(timer, &QTimer::timeout, socket, [guarded, offset, timer, response] {
        if (!guarded) return;
        guarded->write(response.body.mid(*offset, response.chunkSize));
        *offset += response.chunkSize;
        if (*offset >= response.body.size()) {
            timer->stop();
            guarded->disconnectFromHost();
        }
    });
    timer->start();
}
