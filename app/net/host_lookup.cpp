/*
 * Resolves host names to address lists, asking a process-wide table first and the system only for
 * names the table lacks. Both lookups share fromTable and addressesOf, so they differ only in how
 * the answer is delivered. The table's mutex lets it be replaced while other threads look names
 * up.
 */
#include "net/host_lookup.h"

#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace net {

namespace {

struct HostTable {
    QMutex mutex;
    QHash<QString, QList<QHostAddress>> entries;
};

HostTable& hostTable()
{
    static HostTable table;
    return table;
}

std::optional<QList<QHostAddress>> fromTable(const QString& name)
{
    HostTable& table = hostTable();
    const QMutexLocker lock(&table.mutex);
    // Keys are stored in lower case by setHostTable, so the name is lowered to match. A name
    // listed with no addresses still counts as found and is not passed on to the system.
    const auto found = table.entries.constFind(name.toLower());
    if (found == table.entries.cend()) return std::nullopt;
    return *found;
}

QList<QHostAddress> addressesOf(const QHostInfo& info)
{
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{};
}

}  // namespace

void lookUpHost(const QString& name, QObject* context, std::function<void(QList<QHostAddress>)> done)
{
    if (std::optional<QList<QHostAddress>> listed = fromTable(name)) {
        // Queued even though the answer is at hand, so done does not run before lookUpHost
        // returns.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), addresses = *listed] { done(addresses); }, Qt::QueuedConnection);
        return;
    }
    QHostInfo::lookupHost(name, context, [done = std::move(done)](const QHostInfo& info) { done(addressesOf(info)); });
}

QList<QHostAddress> lookUpHostNow(const QString& name)
{
    if (std::optional<QList<QHostAddress>> listed = fromTable(name)) return *listed;
    return addressesOf(QHostInfo::fromName(name));
}

void setHostTable(QHash<QString, QList<QHostAddress>> table)
{
    HostTable& hosts = hostTable();
    // Built before the lock is taken, so lookups wait only for the move.
    QHash<QString, QList<QHostAddress>> lowered;
    for (auto it = table.cbegin(); it != table.cend(); ++it) lowered.insert(it.key().toLower(), it.value());
    const QMutexLocker lock(&hosts.mutex);
    hosts.entries = std::move(lowered);
}

}  // namespace net
