#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "net/gate_session.h"
#include "net/proxy.h"

class QTcpSocket;

namespace net {

// What a connection to the stream gate needs of the gate.
struct GateContext {
    std::shared_ptr<GateSessions> sessions;
    // The program's HTTP proxy, the next step for the hosts it does not bypass.
    std::optional<HttpProxy> upstream;
    // Told each refusal, on the gate's thread.
    std::function<void(const QString& text)> onRefused;
    // Looking the host up, connecting and, through a proxy, its answer.
    std::chrono::milliseconds connectTimeout{15000};
};

// One connection libmpv made to the stream gate. It takes one request: a
// plain http request in absolute form, relayed to its host with
// "Connection: close", or a CONNECT, after which the bytes flow both ways
// unread (the TLS of an https stream). The request must carry its session's
// token as the proxy user name and pass the session's check, first as
// written, then at the addresses its host name resolves to; the connection
// goes to one of those. What is refused is answered here and reaches nothing
// else. Each side is read only while the other keeps up, so a reader that
// stops holds the sender back. Deletes itself when either side has closed.
class GateConnection : public QObject {
public:
    GateConnection(QTcpSocket* client, const GateContext& context);

private:
    enum class Stage { head, resolving, connecting, proxyAnswer, relaying, done };

    void onClientData();
    void takeRequest(const QByteArray& head);
    void connectTo(const QList<QHostAddress>& addresses);
    void dial();
    void onUpstreamConnected();
    void onUpstreamData();
    void onUpstreamClosed();
    void sendRequest();
    void startRelaying();
    void forwardBody();
    void pump(QTcpSocket* from, QTcpSocket* to);
    void refuse(const QString& text);
    void answer(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extraFields = {});
    void close();

    GateContext context_;
    QPointer<QTcpSocket> client_;
    QPointer<QTcpSocket> upstream_;
    std::shared_ptr<GateSession> session_;
    QTimer deadline_;
    Stage stage_ = Stage::head;
    QByteArray buffer_;  // the request head as it arrives, then the proxy's or the server's answer head
    QByteArray rest_;    // what the client sent after the request head
    QByteArray method_;
    QByteArray target_;
    QList<std::pair<QByteArray, QByteArray>> fields_;
    QUrl url_;
    QList<QHostAddress> untried_;  // the addresses of the name not dialled yet
    bool tunnel_ = false;
    bool proxied_ = false;
    bool answerHeadPassed_ = false;
    qint64 bodyLeft_ = 0;
};

}  // namespace net
