/*
 * Serves one client connection of an HTTP proxy that connects onward only after the session named
 * by the client's token has admitted the address. Control follows stage_: the request head is
 * read, the host resolved, the server or an upstream proxy dialled, and bytes are then relayed
 * until a side closes. A CONNECT request becomes a tunnel whose bytes pass unchanged, while a
 * plain http request gets a rewritten head and a counted body. buffer_ holds in turn the request's
 * head, the upstream proxy's answer and the server's answer head, so each user empties it for the
 * next. Failures end in answer() or close(), after which the object deletes itself.
 */
#include "net/gate_connection.h"

#include <QTcpSocket>
#include <algorithm>

#include "net/host_lookup.h"
#include "net/pinned_hop.h"

namespace net {

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kChunkBytes = 64 * 1024;
// What may wait to be written to one side before the other is read again.
constexpr qint64 kBufferedBytes = 512 * 1024;
const QByteArray kHeadEnd = QByteArrayLiteral("\r\n\r\n");
constexpr std::chrono::seconds kLinger{30};

// The token a request carries as its proxy user name ("Basic" credentials).
QString tokenOf(const QByteArray& authorization)
{
    // The scheme is compared without regard to case, and its 6 characters are cut off before
    // decoding. Credentials of "tok:x" give "tok"; the password part is ignored.
    const QByteArray trimmed = authorization.trimmed();
    if (!trimmed.toLower().startsWith("basic ")) return {};
    const QByteArray credentials = QByteArray::fromBase64(trimmed.mid(6).trimmed());
    return QString::fromLatin1(credentials.left(credentials.indexOf(':')));
}

// Fields that concern a single connection and are dropped in both directions. The proxy
// credentials carry the session's token, so they must not reach the server.
bool isHopField(const QByteArray& name)
{
    const QByteArray lower = name.toLower();
    return lower == "proxy-authorization" || lower == "proxy-connection" || lower == "connection" ||
           lower == "keep-alive";
}

// A port written in the address wins. A CONNECT target without one gets 443, because takeRequest
// reads it as an https address.
int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

QByteArray authorityOf(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 host without brackets, and its colons would run into the port: ::1 and
    // 8443 become [::1]:8443.
    if (host.contains(':')) host = '[' + host + ']';
    return host + ':' + QByteArray::number(portOf(url));
}

}  // namespace

GateConnection::GateConnection(QTcpSocket* client, const GateContext& context) : context_(context), client_(client)
{
    client->setParent(this);
    // With a bounded read buffer, a side that sends too fast is held back by TCP once pump() stops
    // reading from it.
    client->setReadBufferSize(kBufferedBytes);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { answer(504, "Gateway Timeout", QByteArrayLiteral("no connection to ") + url_.host().toUtf8()); });
    connect(client, &QTcpSocket::readyRead, this, &GateConnection::onClientData);
    // Room in the client's write queue lets pump() go on where it stopped for a full one.
    connect(client, &QTcpSocket::bytesWritten, this, [this] { pump(upstream_, client_); });
    connect(client, &QTcpSocket::disconnected, this, &GateConnection::close);
    // Bytes may have arrived before readyRead was connected, and no signal would announce them
    // again.
    onClientData();
}

void GateConnection::onClientData()
{
    if (!client_) return;
    switch (stage_) {
        case Stage::head: {
            // At most 65,536 bytes of head and the 4 of its end mark are taken; anything beyond
            // stays in the socket.
            buffer_ += client_->read(kMaxHeadBytes + kHeadEnd.size() - buffer_.size());
            const qsizetype end = buffer_.indexOf(kHeadEnd);
            if (end < 0) {
                if (buffer_.size() > kMaxHeadBytes) answer(431, "Request Header Fields Too Large", {});
                return;
            }
            // Bytes that came along with the head: the start of a request body, or early data for
            // the tunnel.
            rest_ = buffer_.mid(end + kHeadEnd.size());
            const QByteArray head = buffer_.left(end);
            buffer_.clear();
            takeRequest(head);
            return;
        }
        case Stage::relaying:
            if (tunnel_)
                pump(client_, upstream_);
            else
                forwardBody();
            return;
        default: return;  // kept in the socket until the request goes on
    }
}

void GateConnection::takeRequest(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3) return answer(400, "Bad Request", {});
    method_ = request[0];
    target_ = request[1];
    QString token;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.toLower() == "proxy-authorization") token = tokenOf(value);
        // A negative or unreadable length becomes 0, and then no body is forwarded.
        if (name.toLower() == "content-length") bodyLeft_ = std::max<qint64>(0, value.toLongLong());
        fields_.append({name, value});
    }
    // A missing token gets 407, which asks the client to send its credentials; a token without a
    // session gets 403.
    if (token.isEmpty())
        return answer(407, "Proxy Authentication Required", {}, "Proxy-Authenticate: Basic realm=\"Melvanto\"\r\n");
    session_ = context_.sessions->find(token);
    if (!session_) return answer(403, "Forbidden", "this stream is no longer open");

    tunnel_ = method_ == "CONNECT";
    // A CONNECT target is only a host and port, so a scheme is put in front to let QUrl split it.
    // Other methods must name an absolute http address.
    url_ = tunnel_ ? QUrl(QStringLiteral("https://") + QString::fromUtf8(target_))
                   : QUrl::fromEncoded(target_, QUrl::StrictMode);
    if (!url_.isValid() || url_.host().isEmpty() || (!tunnel_ && url_.scheme() != QLatin1String("http")))
        return answer(400, "Bad Request", "not a web address: " + target_);
    // Judged before the lookup, so a host refused here is not even resolved.
    if (const QString refusal = session_->refusalAsWritten(url_); !refusal.isEmpty()) return refuse(refusal);

    proxied_ = context_.upstream && !context_.upstream->bypass(url_.host());
    stage_ = Stage::resolving;
    // One limit covers the lookup and all connection attempts together; dial() does not restart
    // it.
    deadline_.start(context_.connectTimeout);
    if (const std::optional<QHostAddress> literal = literalAddress(url_)) return connectTo({*literal});
    lookUpHost(url_.host(), this, [this](const QList<QHostAddress>& addresses) {
        // Through the proxy the proxy resolves the name; what this computer
        // makes of it still counts where it knows the name.
        if (addresses.isEmpty() && !proxied_)
            return answer(502, "Bad Gateway", "host not found: " + url_.host().toUtf8());
        connectTo(addresses);
    });
}

// Dials the addresses that were just admitted instead of resolving the name again, since a second
// lookup could give different ones. Through the proxy untried_ stays empty, so a failed proxy
// connection is not retried.
void GateConnection::connectTo(const QList<QHostAddress>& addresses)
{
    if (const QString refusal = session_->admit(url_, addresses); !refusal.isEmpty()) return refuse(refusal);
    untried_ = proxied_ ? QList<QHostAddress>{} : connectionOrder(addresses);
    dial();
}

void GateConnection::dial()
{
    stage_ = Stage::connecting;
    // On a retry this runs inside the old socket's error signal, hence the deferred deletion.
    if (upstream_) {
        upstream_->disconnect(this);
        upstream_->deleteLater();
    }
    upstream_ = new QTcpSocket(this);
    upstream_->setReadBufferSize(kBufferedBytes);
    connect(upstream_, &QTcpSocket::connected, this, &GateConnection::onUpstreamConnected);
    connect(upstream_, &QTcpSocket::readyRead, this, &GateConnection::onUpstreamData);
    connect(upstream_, &QTcpSocket::bytesWritten, this, [this] {
        if (tunnel_) pump(client_, upstream_);
    });
    connect(upstream_, &QTcpSocket::disconnected, this, &GateConnection::onUpstreamClosed);
    connect(upstream_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) return;  // the end, told by disconnected
        // Part of the answer may already have gone out, so a status line can no longer be sent.
        if (stage_ == Stage::relaying) return close();
        // The next address the name gave, which was checked with it.
        if (stage_ == Stage::connecting && !untried_.isEmpty()) return dial();
        answer(502, "Bad Gateway", upstream_->errorString().toUtf8());
    });
    if (proxied_)
        upstream_->connectToHost(context_.upstream->host, quint16(context_.upstream->port));
    else
        upstream_->connectToHost(untried_.takeFirst(), quint16(portOf(url_)));
}

// A tunnel through the upstream proxy first needs that proxy's own CONNECT, and the deadline keeps
// running until it answers. A direct tunnel is confirmed to the client here, and a plain request
// is sent at once.
void GateConnection::onUpstreamConnected()
{
    if (tunnel_ && proxied_) {
        stage_ = Stage::proxyAnswer;
        const QByteArray authority = authorityOf(url_);
        upstream_->write("CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
        return;
    }
    deadline_.stop();
    if (tunnel_) {
        client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
        // Early client bytes go out before startRelaying() pumps newer ones, which keeps their
        // order.
        upstream_->write(std::exchange(rest_, {}));
        startRelaying();
        return;
    }
    sendRequest();
}

void GateConnection::sendRequest()
{
    // Through the proxy the request keeps its absolute form; to the server
    // it names only the path.
    QByteArray target = target_;
    if (!proxied_) {
        // An address with path /a, query b=1 and a fragment becomes "/a?b=1". With no path only
        // "?b=1" is left, and the next line makes it "/?b=1".
        target = url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/')) target.prepend('/');
    }
    QByteArray head = method_ + ' ' + target + " HTTP/1.1\r\n";
    for (const auto& [name, value] : std::as_const(fields_)) {
        if (!isHopField(name)) head += name + ": " + value + "\r\n";
    }
    // One request per connection: the next one is checked on its own.
    head += "Connection: close\r\n\r\n";
    upstream_->write(head);
    startRelaying();
    forwardBody();
}

// Both sockets may hold bytes whose readyRead came in an earlier stage, so they are pumped once
// here. The stage is set first because pump() does nothing outside relaying. A plain request's
// body goes through forwardBody() instead.
void GateConnection::startRelaying()
{
    stage_ = Stage::relaying;
    pump(upstream_, client_);
    if (tunnel_) pump(client_, upstream_);
}

void GateConnection::forwardBody()
{
    // What follows the request's body is not sent on: a second request on
    // this connection would skip the check.
    if (!rest_.isEmpty()) {
        // With 10 bytes of body left and 14 in rest_, 10 are sent and 4 dropped, and bodyLeft_
        // becomes 0.
        const QByteArray body = rest_.left(bodyLeft_);
        rest_.clear();
        bodyLeft_ -= body.size();
        upstream_->write(body);
    }
    while (client_ && client_->bytesAvailable() > 0) {
        const QByteArray more = client_->read(kChunkBytes);
        const QByteArray body = more.left(bodyLeft_);
        bodyLeft_ -= body.size();
        if (!body.isEmpty()) upstream_->write(body);
    }
}

void GateConnection::onUpstreamData()
{
    if (stage_ == Stage::proxyAnswer) {
        buffer_ += upstream_->readAll();
        const qsizetype end = buffer_.indexOf(kHeadEnd);
        if (end < 0) {
            if (buffer_.size() > kMaxHeadBytes) answer(502, "Bad Gateway", "the proxy's answer is too long");
            return;
        }
        // "HTTP/1.1 200 OK" gives "200" as its second part. A line without one gives an empty
        // value and counts as a failure.
        const QList<QByteArray> status = buffer_.left(buffer_.indexOf('\r')).split(' ');
        if (status.value(1) != "200") return answer(502, "Bad Gateway", "the proxy answered " + status.value(1));
        deadline_.stop();
        // Server bytes that came in the same read as the proxy's answer belong to the tunnel, and
        // follow the 200 sent to the client.
        const QByteArray early = buffer_.mid(end + kHeadEnd.size());
        buffer_.clear();
        client_->write("HTTP/1.1 200 Connection established\r\n\r\n" + early);
        upstream_->write(std::exchange(rest_, {}));
        startRelaying();
        return;
    }
    if (stage_ == Stage::relaying) pump(upstream_, client_);
}

// Moves bytes until the source is empty or the target has 512 KiB waiting; the target's
// bytesWritten signal resumes the work. The first bytes of a plain answer are held back until its
// head is complete and rewritten.
void GateConnection::pump(QTcpSocket* from, QTcpSocket* to)
{
    if (stage_ != Stage::relaying || !from || !to) return;
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < kBufferedBytes) {
        QByteArray chunk = from->read(kChunkBytes);
        if (!tunnel_ && from == upstream_ && !answerHeadPassed_) {
            // The answer's head tells the client the connection ends with it.
            buffer_ += chunk;
            const qsizetype end = buffer_.indexOf(kHeadEnd);
            if (end < 0) {
                if (buffer_.size() > kMaxHeadBytes) return close();
                continue;
            }
            QByteArray head;
            for (const QByteArray& line : buffer_.left(end).split('\n')) {
                // The status line matches none of the dropped names, so it passes like an ordinary
                // field.
                const QByteArray name = line.left(line.indexOf(':')).trimmed();
                if (!isHopField(name)) head += line.trimmed() + "\r\n";
            }
            chunk = head + "Connection: close\r\n\r\n" + buffer_.mid(end + kHeadEnd.size());
            buffer_.clear();
            answerHeadPassed_ = true;
        }
        to->write(chunk);
    }
}

void GateConnection::onUpstreamClosed()
{
    if (stage_ != Stage::relaying) {
        if (stage_ != Stage::done) answer(502, "Bad Gateway", "the connection closed before an answer");
        return;
    }
    // What arrived is passed on before the client's side closes too.
    while (upstream_ && upstream_->bytesAvailable() > 0) {
        const qint64 before = upstream_->bytesAvailable();
        pump(upstream_, client_);
        // pump() moves nothing while the client's queue is full. Since upstream has closed, its
        // remaining bytes are queued regardless of that limit.
        if (upstream_->bytesAvailable() == before) client_->write(upstream_->readAll());
    }
    close();
}

// Needs session_, so it may be called only after the token has been found.
void GateConnection::refuse(const QString& text)
{
    session_->setRefusal(text);
    if (context_.onRefused) context_.onRefused(text);
    answer(403, "Forbidden", text.toUtf8());
}

// Called only before relaying starts, so the status line cannot land inside a relayed answer. Each
// line in extraFields must bring its own line break, because the blank line that ends the head
// follows directly.
void GateConnection::answer(int status, const QByteArray& reason, const QByteArray& body, const QByteArray& extraFields)
{
    if (stage_ == Stage::done) return;
    if (client_) {
        client_->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraFields + "\r\n" + body);
    }
    close();
}

void GateConnection::close()
{
    if (stage_ == Stage::done) return;
    // Set before the sockets are touched, so a nested or repeated call returns at once.
    stage_ = Stage::done;
    deadline_.stop();
    if (upstream_) {
        upstream_->disconnect(this);
        upstream_->abort();
    }
    if (client_) {
        // Comes before the connect below, which it would otherwise undo.
        client_->disconnect(this);
        // Whatever is still to be written goes first.
        if (client_->state() == QAbstractSocket::ConnectedState && client_->bytesToWrite() > 0) {
            connect(client_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
            // Unlike abort(), this sends the queued bytes before closing, so an error answer still
            // reaches the client. The object lives until the socket disconnects or kLinger runs
            // out.
            client_->disconnectFromHost();
            // A client that reads no more is not waited for.
            QTimer::singleShot(kLinger, this, [this] {
                if (client_) client_->abort();
                deleteLater();
            });
            return;
        }
        client_->abort();
    }
    // Deferred, because close() is often called from a signal of one of the sockets it owns.
    deleteLater();
}

}  // namespace net
