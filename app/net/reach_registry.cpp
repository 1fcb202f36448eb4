/*
 * Finds the hop check for an address from the owner that named it last and that owner's reach,
 * with one mutex guarding the three maps.
 */
#include "net/reach_registry.h"

#include <QMutexLocker>

namespace net {

ReachRegistry& ReachRegistry::instance()
{
    // Outlives the static destructors: the stream gate may still ask it then.
    static auto* const registry = new ReachRegistry();
    return *registry;
}

void ReachRegistry::setReach(const QString& owner, ReachPtr reach)
{
    const QMutexLocker lock(&mutex_);
    reaches_.insert(owner, std::move(reach));
}

void ReachRegistry::release(const QString& owner, const ReachPtr& reach)
{
    const QMutexLocker lock(&mutex_);
    if (reach && reaches_.value(owner) == reach) reaches_.remove(owner);
}

void ReachRegistry::named(const QString& owner, const QStringList& addresses)
{
    const QMutexLocker lock(&mutex_);
    for (const QString& address : addresses) {
        // At 20000 entries the newer half becomes the older one before the next insert, and the
        // former older half is dropped.
        if (named_.size() >= kMaxNamed / 2) olderNamed_ = std::exchange(named_, {});
        named_.insert(address, owner);
    }
}

HopCheck ReachRegistry::checkFor(const QString& address) const
{
    const QMutexLocker lock(&mutex_);
    QString owner = named_.value(address);
    if (owner.isEmpty()) owner = olderNamed_.value(address);
    // Where no reach is found, for an unnamed address or a released owner, the check is built from
    // all current reaches.
    if (const ReachPtr reach = reaches_.value(owner)) return HopCheck({reach});
    return HopCheck(reaches_.values());
}

}  // namespace net
