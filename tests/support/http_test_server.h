#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/test_certificate.h"

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 (or another address of this computer)
// for tests: answers each request from a handler, records what arrived, can
// hold answers back and can send bodies slowly in chunks; with a certificate
// it speaks https.
struct HttpTestRequest {
    QByteArray method;
    QByteArray target;                      // path with query, as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QByteArray path() const
    {
        const qsizetype query = target.indexOf('?');
        return query < 0 ? target : target.left(query);
    }
};

struct HttpTestResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hold = false;     // keep the answer until releaseHeld()
    int chunkSize = 0;     // > 0: send the body in pieces of this size ...
    int chunkDelayMs = 0;  // ... this far apart
    bool omitContentLength = false;

    static HttpTestResponse ok(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static HttpTestResponse withStatus(int code, const QByteArray& body = {});
    // The body whole, or from where the request's "Range: bytes=N-" asks (a
    // player reads a stream in ranges).
    static HttpTestResponse ranged(const HttpTestRequest& request, const QByteArray& body,
                                   const QByteArray& contentType);
};

class HttpTestServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    explicit HttpTestServer(QObject* parent = nullptr);
    explicit HttpTestServer(const QHostAddress& address, std::optional<TestCertificate> tls = std::nullopt,
                            QObject* parent = nullptr);
    ~HttpTestServer() override;

    quint16 port() const;
    // http://127.0.0.1:<port><path> (https and the address it listens on)
    QString url(const QString& path = QStringLiteral("/")) const;
    // Takes connections on another address of this computer as well, at the
    // port it hands back, and answers them alike.
    quint16 listenAlso(const QHostAddress& address);

    void setHandler(Handler handler);
    // A fixed answer for one path; other paths get 404 unless a handler is set.
    void route(const QByteArray& path, const HttpTestResponse& response);

    QList<HttpTestRequest> requests() const { return requests_; }
    int requestCount(const QByteArray& path = {}) const;
    // Answers that are held right now, and the most held at one time.
    int heldCount() const { return int(held_.size()); }
    int maxHeld() const { return maxHeld_; }
    void releaseHeld();

signals:
    void requestReceived(const HttpTestRequest& request);

private:
    struct Pending;
    void onNewConnection(QTcpServer& listener);
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const HttpTestResponse& response);

    class Listener : public QTcpServer {
    public:
        std::optional<TestCertificate> tls;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    Listener server_;
    std::vector<std::unique_ptr<Listener>> also_;
    Handler handler_;
    QHash<QByteArray, HttpTestResponse> routes_;
    QList<HttpTestRequest> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<QPair<QPointer<QTcpSocket>, HttpTestResponse>> held_;
    int maxHeld_ = 0;
};
