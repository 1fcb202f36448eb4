/*
 * Runs a loopback proxy server on its own thread and ties each stream's check to a random token.
 * admit() opens a session under a new token and returns the proxy address that carries it. The
 * server's connections share the sessions and the upstream proxy through a copied context, and
 * refusals come back to the gate's own thread as a signal.
 */
#include "net/stream_gate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include "net/gate_connection.h"
#include "net/gate_session.h"

namespace net {

namespace {

QString newToken()
{
    // Two 64-bit words are 16 bytes, written as 32 hex digits, which need no escaping in the user
    // part of a URL.
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

}  // namespace

namespace {

StreamGate*& programGate()
{
    static StreamGate* gate = nullptr;
    return gate;
}

}  // namespace

// The program's gate is made on first use and kept until the process ends:
// libmpv may still open through it while the program shuts down.
StreamGate& StreamGate::instance()
{
    StreamGate*& gate = programGate();
    if (!gate) gate = new StreamGate(systemProxy(), nullptr);
    return *gate;
}

QString StreamGate::programRefusal()
{
    const StreamGate* gate = programGate();
    return gate ? gate->refusal() : QString();
}

StreamGate::StreamGate(std::optional<HttpProxy> upstream, QObject* parent)
    : QObject(parent), sessions_(std::make_shared<GateSessions>())
{
    GateContext context;
    context.sessions = sessions_;
    context.upstream = std::move(upstream);
    context.onRefused = [this](const QString& text) {
        // Queued so that the signal is emitted on this object's thread, whichever thread reports
        // the refusal.
        QMetaObject::invokeMethod(
            this, [this, text] { emit refused(text); }, Qt::QueuedConnection);
    };
    thread_.setObjectName(QStringLiteral("stream gate"));
    thread_.start();
    // Made without a parent, because Qt does not move an object that has one to another thread.
    auto* server = new QTcpServer();
    server->moveToThread(&thread_);
    server_ = server;
    // Blocks until the server has tried to listen, so port_ is settled before the check below
    // reads it. Listening on port 0 lets the system choose a free one.
    QMetaObject::invokeMethod(
        server,
        [this, server, context] {
            QObject::connect(server, &QTcpServer::newConnection, server, [server, context] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    auto* connection = new GateConnection(socket, context);
                    connection->setParent(server);
                }
            });
            if (server->listen(QHostAddress::LocalHost, 0)) port_ = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (port_ == 0) qWarning().noquote() << QStringLiteral("stream gate: cannot listen on 127.0.0.1");
}

StreamGate::~StreamGate()
{
    // The server is deleted on its own thread while the event loop still runs; after quit() this
    // blocking call would wait forever.
    QMetaObject::invokeMethod(
        server_, [server = server_] { delete server; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

QString StreamGate::admit(HopCheck check)
{
    const QString token = newToken();
    sessions_->open(token, std::move(check));
    return QStringLiteral("http://%1:@127.0.0.1:%2").arg(token).arg(port_);
}

QString StreamGate::refusal() const
{
    const std::shared_ptr<GateSession> session = sessions_->current();
    return session ? session->refusal() : QString();
}

}  // namespace net
