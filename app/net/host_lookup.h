#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace net {

// Looks a host name up for a connection that then goes to one of the
// addresses found, so what was checked is what is reached. The addresses
// come to `done` on the context's thread, queued, and only while the context
// lives; none when the name does not resolve.
void lookUpHost(const QString& name, QObject* context, std::function<void(QList<QHostAddress>)> done);
// The same, waiting for the answer (off the main loop only).
QList<QHostAddress> lookUpHostNow(const QString& name);

// Names that resolve to the given addresses and nothing else, before the
// system is asked: the hosts file of the tests, which cannot edit the
// system's. An empty table asks the system for every name.
void setHostTable(QHash<QString, QList<QHostAddress>> table);

}  // namespace net
