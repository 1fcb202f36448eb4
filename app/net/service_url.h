#pragma once

#include <QString>
#include <QUrl>

namespace net {

// The address of one of the program's own services (the analytics collector,
// the release feed) from its host setting, "name" or "name:port", and a path:
// https://<host><path>. A loopback host is a server on this machine and is
// reached over plain http. Invalid (empty) for an empty or unusable host.
QUrl serviceUrl(const QString& host, const QString& path);

// Whether the program's own service traffic may go to this address: https
// with a host, or http to a loopback host.
bool isServiceUrl(const QUrl& url);

}  // namespace net
