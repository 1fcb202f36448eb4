#pragma once

#include <QHostAddress>
#include <QString>

namespace net {

// A host as written in a URL or a pattern, without IPv6 brackets and in
// lower case: "[::1]" and "::1" name the same host.
QString bareHost(QString host);

// Addresses that lead to this computer or its link: loopback (127.0.0.0/8,
// ::1), the unspecified address (0.0.0.0, ::), link-local (169.254.0.0/16,
// fe80::/10), also written as IPv4 in IPv6.
bool isLocalAddress(const QHostAddress& address);
// "localhost", a name below it, or a local address written as one.
bool isLocalHost(const QString& host);

}  // namespace net
