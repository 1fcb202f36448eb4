#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "net/reach.h"

namespace net {

// The verdicts on the hops of one fetch made on someone else's behalf: the
// first address, each redirect, and for a stream each further request it
// leads to (playlist entries, media segments). Every hop must lie within one
// of the candidate reaches, the same one for the whole fetch, judged both as
// written and by the addresses its host name resolves to, which the
// connection then uses. Once a hop went over https, no later one goes over
// plain http. A copyable value; a fetch keeps its own.
class HopCheck {
public:
    // What a hop is to the fetch, for the wording of a refusal.
    enum class Hop { first, redirect };

    HopCheck() = default;
    explicit HopCheck(QList<ReachPtr> candidates) : candidates_(std::move(candidates)) {}

    // Why the address may not be requested as written, or "" when it may
    // (its name is still to be looked up).
    QString refusalAsWritten(const QUrl& url, Hop hop) const;
    // Why the address may not be requested at the addresses its name
    // resolved to (a literal address stands for itself), or "" when it may:
    // the hop is taken, and later hops must lie within a reach that held it.
    QString admit(const QUrl& url, const QList<QHostAddress>& addresses, Hop hop);

private:
    QList<ReachPtr> holding(const QUrl& url, const QList<QHostAddress>* addresses) const;
    QString refused(const QUrl& url, Hop hop) const;

    QList<ReachPtr> candidates_;
    bool secure_ = false;
};

// The address a literal host stands for, or none for a name.
std::optional<QHostAddress> literalAddress(const QUrl& url);

}  // namespace net
