#include "mcp/http_listener.h"

#include "mcp/http_waiting_room.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace mcp::http {

namespace {

// After a failed accept (out of descriptors, say) the listener pauses this
// long instead of trying again at once, over and over.
constexpr int kAcceptPauseMs = 1000;
// The cap being reached is logged at most once in this time.
constexpr qint64 kCapLogIntervalMs = 60000;

const char kBusyAnswer[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Hands each accepted descriptor straight to the listener, before Qt makes
// anything of it.
class AcceptingServer final : public QTcpServer {
public:
    explicit AcceptingServer(std::function<void(qintptr)> accept) : accept_(std::move(accept)) {}

protected:
    void incomingConnection(qintptr descriptor) override { accept_(descriptor); }

private:
    std::function<void(qintptr)> accept_;
};

}  // namespace

class Listener::Private {
public:
    Private(Listener* owner, Limits limits)
        : server([this](qintptr descriptor) { accept(descriptor); }),
          limits(limits),
          room(limits.headerTimeout),
          owner_(owner)
    {}

    void accept(qintptr descriptor);
    void take(qintptr descriptor);
    bool makeRoom();
    void refuse(qintptr descriptor);
    void noteCap(bool refused);
    int openCount();

    AcceptingServer server;
    HeadFilter filter;
    Handler handler;
    Limits limits;
    // Connections that have sent nothing yet.
    WaitingRoom room;
    QList<QPointer<Connection>> connections;
    QTimer resume;
    QElapsedTimer capLogged;
    int refusedSinceLog = 0;
    int gaveWaySinceLog = 0;

private:
    Listener* owner_;
};

int Listener::Private::openCount()
{
    connections.removeIf([](const QPointer<Connection>& c) { return !c || !c->isOpen(); });
    return int(connections.size()) + room.count();
}

// Closes a connection that is closing anyway, else the one that waited
// longest without sending anything, else the one that waited longest for its
// next request; false when every connection is busy.
bool Listener::Private::makeRoom()
{
    const auto closing = std::find_if(connections.cbegin(), connections.cend(),
                                      [](const QPointer<Connection>& c) { return c && c->isClosing(); });
    if (closing != connections.cend()) {
        (*closing)->abort();
        return true;
    }
    if (room.dropOldest()) return true;
    Connection* chosen = nullptr;
    for (const auto& connection : std::as_const(connections)) {
        if (!connection->mayGiveWay()) continue;
        if (!chosen || (connection->isClosing() && !chosen->isClosing()) ||
            (connection->isClosing() == chosen->isClosing() && connection->waitingFor() > chosen->waitingFor()))
            chosen = connection;
    }
    if (!chosen) return false;
    chosen->abort();
    return true;
}

// Answers 503 straight on the descriptor, without making a connection of it.
// What the client already sent is read first: closing on unread input would
// reset the connection and could destroy the answer.
void Listener::Private::refuse(qintptr descriptor)
{
    const int fd = int(descriptor);
    char discard[4096];
    for (int i = 0; i < 16 && ::recv(fd, discard, sizeof discard, MSG_DONTWAIT) > 0; ++i) {}
    (void)::send(fd, kBusyAnswer, sizeof(kBusyAnswer) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void Listener::Private::noteCap(bool refused)
{
    (refused ? refusedSinceLog : gaveWaySinceLog) += 1;
    if (capLogged.isValid() && capLogged.elapsed() < kCapLogIntervalMs) return;
    capLogged.start();
    qWarning().noquote() << QStringLiteral("mcp: connection cap (%1) reached; refused: %2, closed to make room: %3")
                                .arg(limits.maxConnections)
                                .arg(refusedSinceLog)
                                .arg(gaveWaySinceLog);
    refusedSinceLog = 0;
    gaveWaySinceLog = 0;
}

void Listener::Private::accept(qintptr descriptor)
{
    if (openCount() >= limits.maxConnections) {
        const bool room = makeRoom();
        noteCap(!room);
        if (!room) {
            refuse(descriptor);
            return;
        }
    }
    room.add(descriptor);
}

void Listener::Private::take(qintptr descriptor)
{
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    auto* connection = new Connection(socket, limits, filter, owner_);
    connections.append(connection);
    QObject::connect(connection, &Connection::requestReady, owner_,
                     [this, connection](const Request& request) { handler(connection, request); });
}

Listener::Listener(HeadFilter filter, Handler handler, Limits limits, QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>(this, limits))
{
    d_->filter = std::move(filter);
    d_->handler = std::move(handler);
    connect(&d_->room, &WaitingRoom::ready, this, [this](qintptr descriptor) { d_->take(descriptor); });
    d_->resume.setSingleShot(true);
    d_->resume.setInterval(kAcceptPauseMs);
    connect(&d_->resume, &QTimer::timeout, this, [this] {
        if (d_->server.isListening()) d_->server.resumeAccepting();
    });
    // Qt has paused accepting by the time it reports the failure.
    connect(&d_->server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        const QString error = d_->server.errorString();
        qWarning().noquote() << QStringLiteral("mcp: accepting a connection failed: ") + error;
        d_->resume.start();
        emit failed(error);
    });
}

Listener::~Listener() { close(); }

bool Listener::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (d_->server.listen(address, port)) return true;
    if (error) *error = d_->server.errorString();
    return false;
}

quint16 Listener::port() const { return d_->server.serverPort(); }

int Listener::connectionCount() const { return d_->openCount(); }

void Listener::close()
{
    d_->resume.stop();
    d_->server.close();
    d_->room.clear();
    const auto connections = std::exchange(d_->connections, {});
    for (const auto& connection : connections) {
        if (!connection) continue;
        // Not deleted with the listener: a handler on the stack may still be
        // answering it; it goes once the event loop turns.
        connection->setParent(nullptr);
        connection->abort();
    }
}

}  // namespace mcp::http
