/*
 * Normalises written hosts and tells whether a host or address leads to this computer or its link,
 * without any name lookup.
 */
#include "net/local_address.h"

namespace net {

QString bareHost(QString host)
{
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    return host.toLower();
}

bool isLocalAddress(const QHostAddress& address)
{
    // The unspecified address (0.0.0.0, ::) connects to this computer too.
    const auto local = [](const QHostAddress& a) {
        return a.isLoopback() || a.isLinkLocal() || a == QHostAddress(QHostAddress::AnyIPv4) ||
               a == QHostAddress(QHostAddress::AnyIPv6);
    };
    if (local(address)) return true;
    // An IPv4 address written as IPv6 (::ffff:127.0.0.1).
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 && address.protocol() == QAbstractSocket::IPv6Protocol && local(QHostAddress(v4));
}

bool isLocalHost(const QString& host)
{
    const QString h = bareHost(host);
    // The leading dot matters: "app.localhost" matches, "mylocalhost" does not.
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost"))) return true;
    QHostAddress address;
    // setAddress fails for a name, so other names are reported as not local.
    return address.setAddress(h) && isLocalAddress(address);
}

}  // namespace net
