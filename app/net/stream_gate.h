#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>
#include <optional>

#include "net/hop_check.h"
#include "net/proxy.h"

namespace net {

class GateSessions;

// The proxy on the loopback interface that libmpv opens plug-in streams
// through, because its HTTP layer follows redirects, playlist entries and
// media segments by itself: each of those requests comes here first, and
// the gate relays only what the stream's HopCheck admits, to the address its
// host name resolved to. A refused request is answered 403 and reaches
// nothing else. Plain http is relayed one request per connection; https
// arrives as CONNECT and is tunnelled to the checked address, its name kept
// in the TLS handshake. The program's HTTP proxy, when there is one, is the
// next step for the hosts it does not bypass.
//
// Each admitted stream gets a session whose token libmpv sends as the
// proxy's user name; admitting a stream ends the previous one's session.
// The gate relays on a thread of its own; its object lives on the thread
// that created it, where `refused` is emitted.
class StreamGate : public QObject {
    Q_OBJECT

public:
    // The program's gate, relaying through its proxy, made at the first call.
    static StreamGate& instance();
    // refusal() of the program's gate; "" before it was made.
    static QString programRefusal();

    explicit StreamGate(std::optional<HttpProxy> upstream = std::nullopt, QObject* parent = nullptr);
    ~StreamGate() override;

    // Opens the session of a stream whose requests `check` judges and hands
    // back the proxy address for libmpv, "http://<token>:@127.0.0.1:<port>".
    QString admit(HopCheck check);
    // Why the gate refused a request of the current session last, or "".
    QString refusal() const;
    quint16 port() const { return port_; }

signals:
    // A request of the current session was refused, and why.
    void refused(const QString& text);

private:
    std::shared_ptr<GateSessions> sessions_;
    QThread thread_;
    QObject* server_ = nullptr;  // lives on thread_
    quint16 port_ = 0;
};

}  // namespace net
