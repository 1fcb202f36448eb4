/*
 * Sends a request to an address chosen beforehand while the server still sees the original host
 * name. connectionOrder sorts the candidates, pinnedRequest rewrites the request for one of them,
 * and clientForPinned supplies a client without a proxy to send it. goesThroughProxy tells
 * beforehand whether the ordinary client would use a proxy for the URL.
 */
#include "net/pinned_hop.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>

namespace net {

namespace {

const char* const kDirectClientName = "net-direct-client";

int defaultPort(const QUrl& url) { return url.scheme().toLower() == QLatin1String("https") ? 443 : 80; }

bool isProxy(const QNetworkProxy& proxy)
{
    // DefaultProxy defers to the application-wide proxy, so that one decides; if it is itself
    // DefaultProxy, no proxy is assumed.
    if (proxy.type() == QNetworkProxy::DefaultProxy) {
        const QNetworkProxy application = QNetworkProxy::applicationProxy();
        return application.type() != QNetworkProxy::NoProxy && application.type() != QNetworkProxy::DefaultProxy;
    }
    return proxy.type() != QNetworkProxy::NoProxy;
}

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) host = '[' + host + ']';
    // The scheme's own port is left out: https with 443 gives "example.org", with 8443
    // "example.org:8443".
    if (url.port() >= 0 && url.port() != defaultPort(url)) host += ':' + QByteArray::number(url.port());
    return host;
}

}  // namespace

QList<QHostAddress> connectionOrder(const QList<QHostAddress>& addresses)
{
    // Two passes keep the given order within each family: v6a, v4a, v6b, v4b becomes v4a, v4b,
    // v6a, v6b.
    QList<QHostAddress> ordered;
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) ordered.append(address);
    }
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol) ordered.append(address);
    }
    return ordered;
}

QNetworkRequest pinnedRequest(QNetworkRequest request, const QUrl& url, const QHostAddress& address)
{
    QUrl target(url);
    // Only the host is replaced; scheme, port, path and query stay as they were.
    target.setHost(address.toString());
    request.setUrl(target);
    request.setRawHeader("Host", hostHeader(url));
    // The URL now holds an address, so the certificate has to be checked against the name instead.
    if (url.scheme().toLower() == QLatin1String("https")) request.setPeerVerifyName(url.host());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

bool goesThroughProxy(QNetworkAccessManager& client, const QUrl& url)
{
    // An empty answer makes value(0) a default-constructed proxy, which isProxy resolves through
    // the application's.
    if (QNetworkProxyFactory* factory = client.proxyFactory())
        return isProxy(factory->queryProxy(QNetworkProxyQuery(url)).value(0));
    return isProxy(client.proxy());
}

QNetworkAccessManager& clientForPinned(QNetworkAccessManager& client)
{
    if (!client.proxyFactory() && !isProxy(client.proxy())) return client;
    // Found again by its object name, so each client gets at most one direct child, which is
    // deleted with it.
    auto* direct = client.findChild<QNetworkAccessManager*>(kDirectClientName, Qt::FindDirectChildrenOnly);
    if (!direct) {
        direct = new QNetworkAccessManager(&client);
        direct->setObjectName(kDirectClientName);
        direct->setProxy(QNetworkProxy::NoProxy);
    }
    return *direct;
}

}  // namespace net
