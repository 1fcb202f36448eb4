#pragma once

#include <QNetworkProxyFactory>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "core/json.h"

class QNetworkAccessManager;

namespace net {

// The HTTP proxy taken from the environment: where it is and which hosts go
// around it. Plug-in workers get it as JSON and build their own copy.
class HttpProxy {
public:
    HttpProxy() = default;
    HttpProxy(QString host, int port, QStringList exceptions = {})
        : host(std::move(host)), port(port), exceptions(std::move(exceptions))
    {}

    QString host;
    int port = 80;
    QStringList exceptions;  // no_proxy entries, in their order

    // Reads https_proxy, HTTPS_PROXY, http_proxy, HTTP_PROXY, all_proxy and
    // ALL_PROXY (the first usable one wins) and no_proxy / NO_PROXY.
    static std::optional<HttpProxy> fromEnv();

    // "DIRECT" or "PROXY host:port" for one address.
    QString findProxy(const QUrl& uri) const;
    bool bypass(const QString& host) const;

    // A dotted IPv4 address as a number, the first byte highest.
    static std::optional<quint32> ipv4(const QString& text);

    // http://host:port, for libmpv and for programs that plug-ins start.
    QString url() const;
    QString toString() const { return url(); }

    Json toJson() const;
    // None for anything but an object; an object with a member of the wrong
    // type throws ArgumentError.
    static std::optional<HttpProxy> fromJson(const Json& value);

    bool operator==(const HttpProxy&) const = default;
};

// The proxy of this process, read from the environment at the first call.
std::optional<HttpProxy> systemProxy();

// Resolves each request of a QNetworkAccessManager through HttpProxy::findProxy.
class HttpProxyFactory : public QNetworkProxyFactory {
public:
    explicit HttpProxyFactory(HttpProxy proxy) : proxy_(std::move(proxy)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

private:
    HttpProxy proxy_;
};

// Gives a client the proxy rules (no proxy: direct connections).
void applyProxy(QNetworkAccessManager* client, const std::optional<HttpProxy>& proxy);

}  // namespace net
