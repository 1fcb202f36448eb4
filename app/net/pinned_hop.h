#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace net {

// A hop that was checked at the addresses its host name resolved to goes to
// one of those addresses, so that the name cannot lead elsewhere between the
// check and the connection.

// The order a connection tries the addresses in: IPv4 first, which works on
// more networks than IPv6, then the rest as the name gave them.
QList<QHostAddress> connectionOrder(const QList<QHostAddress>& addresses);

// The request for `url` sent to `address`: the name stays in the Host header
// and as the TLS peer's name; HTTP/2 is off, as it would name the host from
// the address.
QNetworkRequest pinnedRequest(QNetworkRequest request, const QUrl& url, const QHostAddress& address);

// Whether the client sends a request for the address through a proxy (which
// then resolves the name itself).
bool goesThroughProxy(QNetworkAccessManager& client, const QUrl& url);

// The client that sends a pinned request: `client` itself without a proxy,
// else a direct one it owns (its proxy rules know names, not addresses).
QNetworkAccessManager& clientForPinned(QNetworkAccessManager& client);

}  // namespace net
