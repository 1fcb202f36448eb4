#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "net/hop_check.h"
#include "net/reach.h"

namespace net {

// Whose reach holds for the addresses the program fetches on someone else's
// behalf (the covers and streams plug-ins name): the owner that named an
// address last. An address no owner named in this run (a result kept on disk
// by an earlier one) may go only where one owner's reach holds for every hop
// of the fetch. Owners and their reach come and go with the running
// plug-ins. Process-wide and safe to use from any thread.
class ReachRegistry {
public:
    // The most addresses remembered; past it the oldest half is forgotten.
    static constexpr qsizetype kMaxNamed = 40000;

    static ReachRegistry& instance();

    // The owner's current reach.
    void setReach(const QString& owner, ReachPtr reach);
    // The owner is gone, if `reach` is still its reach (a newer start of the
    // same owner keeps its own): the addresses it named are nobody's.
    void release(const QString& owner, const ReachPtr& reach);
    // The owner named these addresses.
    void named(const QString& owner, const QStringList& addresses);
    // The check for a fetch of the address.
    HopCheck checkFor(const QString& address) const;

private:
    mutable QMutex mutex_;
    QHash<QString, ReachPtr> reaches_;
    // Address -> owner, the newer half first.
    QHash<QString, QString> named_;
    QHash<QString, QString> olderNamed_;
};

}  // namespace net
