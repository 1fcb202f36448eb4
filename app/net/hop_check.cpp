/*
 * Judges whether a URL may be requested, against a list of candidate reaches that can only shrink.
 * refusalAsWritten looks at the URL alone and changes nothing; admit repeats that check, adds the
 * resolved addresses and records the hop only on success. An empty string means yes in both, so
 * the first can run before a lookup and the second after it.
 */
#include "net/hop_check.h"

#include <algorithm>

#include "net/local_address.h"

namespace net {

namespace {

bool isWebScheme(const QString& scheme) { return scheme == u"http" || scheme == u"https"; }

}  // namespace

std::optional<QHostAddress> literalAddress(const QUrl& url)
{
    QHostAddress address;
    if (address.setAddress(bareHost(url.host()))) return address;
    return std::nullopt;
}

QList<ReachPtr> HopCheck::holding(const QUrl& url, const QList<QHostAddress>* addresses) const
{
    const bool local = addresses && std::any_of(addresses->cbegin(), addresses->cend(), isLocalAddress);
    QList<ReachPtr> out;
    for (const ReachPtr& reach : candidates_) {
        if (reach && reach->allows(url) && (!local || reach->reachesLocal(url))) out.append(reach);
    }
    return out;
}

QString HopCheck::refused(const QUrl& url, Hop hop) const
{
    // With the port where the address names one: another port of an allowed
    // host is refused too.
    QString host = bareHost(url.host());
    // port() is -1 when the URL names none. An IPv6 host gets its brackets back first, so ::1 with
    // port 8080 reads [::1]:8080.
    if (url.port() >= 0) {
        if (host.contains(u':')) host = u'[' + host + u']';
        host += u':' + QString::number(url.port());
    }
    if (hop == Hop::redirect)
        return QStringLiteral("redirected to %1, which is not in the plugin's network permission").arg(host);
    return QStringLiteral("%1 is not in the plugin's network permission").arg(host);
}

QString HopCheck::refusalAsWritten(const QUrl& url, Hop hop) const
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !isWebScheme(scheme) || url.host().isEmpty())
        return QStringLiteral("only http(s) URLs: ") + url.toString();
    if (secure_ && scheme == u"http")
        return QStringLiteral("not followed from https to plain http: ") + url.toString(QUrl::RemoveUserInfo);
    const std::optional<QHostAddress> literal = literalAddress(url);
    const QList<QHostAddress> itself = literal ? QList<QHostAddress>{*literal} : QList<QHostAddress>{};
    return holding(url, literal ? &itself : nullptr).isEmpty() ? refused(url, hop) : QString();
}

QString HopCheck::admit(const QUrl& url, const QList<QHostAddress>& addresses, Hop hop)
{
    if (const QString refusal = refusalAsWritten(url, hop); !refusal.isEmpty()) return refusal;
    QList<ReachPtr> held = holding(url, &addresses);
    if (held.isEmpty()) return refused(url, hop);
    // State changes only after each check has passed, so a refused hop leaves no trace. If reaches
    // A and B were candidates and only B holds this hop, later hops are judged by B alone.
    candidates_ = std::move(held);
    secure_ = secure_ || url.scheme().toLower() == u"https";
    return {};
}

}  // namespace net
