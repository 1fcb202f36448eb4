/*
 * Scans the hosts file and returns the first name, in lower case, that is listed for a loopback
 * address, is not one net::isLocalHost() accepts, and has a loopback address as its first lookup
 * result.
 */
#include "support/loopback_name.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>

#include "net/local_address.h"

QString loopbackName()
{
    QFile hosts(QStringLiteral("/etc/hosts"));
    if (!hosts.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : hosts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[0].startsWith('#') ||
            !QHostAddress(QString::fromLatin1(fields[0])).isLoopback())
            continue;
        for (const QByteArray& field : fields.mid(1)) {
            const QString name = QString::fromLatin1(field).toLower();
            // The rest of the line is a comment.
            if (name.startsWith('#')) break;
            if (!net::isLocalHost(name) && QHostInfo::fromName(name).addresses().value(0).isLoopback()) return name;
        }
    }
    return {};
}
