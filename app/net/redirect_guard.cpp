/*
 * Judges each redirect of a reply before it is followed: first by scheme and host as written, then
 * by what a host name resolves to. Under the user-verified policy the reply waits for
 * redirectAllowed(), so a hop ends in that signal or in an abort.
 */
#include "net/redirect_guard.h"

#include <QDebug>
#include <QHostInfo>
#include <QNetworkReply>
#include <algorithm>
#include <memory>

#include "net/local_address.h"

namespace net {

bool redirectMayLead(const QUrl& from, const QUrl& to, const QUrl& original)
{
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return false;
    // The first address decides, not the previous hop: a fetch that began on this computer may
    // move between local hosts, one that began elsewhere may not enter.
    return isLocalHost(original.host()) || !isLocalHost(to.host());
}

void guardRedirects(QNetworkReply* reply)
{
    const QUrl original = reply->request().url();
    auto current = std::make_shared<QUrl>(original);
    const auto refuse = [reply](const QUrl& to) {
        qWarning().noquote()
            << QStringLiteral("http: not following a redirect to %1: it leads to this computer").arg(to.host());
        // Queued: aborting finishes the reply at once, inside its own signal.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, original, current, refuse](const QUrl& to) {
        // Keeps the last hop, so in a chain from A to B to C the second call compares B with C.
        const QUrl from = std::exchange(*current, to);
        if (!redirectMayLead(from, to, original)) return refuse(to);
        QHostAddress literal;
        // A literal address has no name to resolve, and a fetch that began here may stay here, so
        // both go on at once.
        if (isLocalHost(original.host()) || literal.setAddress(bareHost(to.host()))) {
            emit reply->redirectAllowed();
            return;
        }
        // A name may lead here too ("localhost." or an entry of the hosts file).
        QHostInfo::lookupHost(to.host(), reply, [reply, to, refuse](const QHostInfo& info) {
            const QList<QHostAddress> addresses = info.addresses();
            if (std::any_of(addresses.cbegin(), addresses.cend(), isLocalAddress))
                refuse(to);
            else
                emit reply->redirectAllowed();
        });
    });
}

}  // namespace net
