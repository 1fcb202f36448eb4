#include "net/service_url.h"

#include <QHostAddress>

namespace net {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

QUrl serviceUrl(const QString& host, const QString& path)
{
    const QString trimmed = host.trimmed();
    // Only a host and a port: anything that would change the path, the
    // user or the scheme is not a host setting.
    if (trimmed.isEmpty() || trimmed.contains(u'/') || trimmed.contains(u'@') || trimmed.contains(u'?') ||
        trimmed.contains(u'#') || trimmed.contains(u'\\'))
        return {};
    QUrl url(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (isLoopbackHost(url.host())) url.setScheme(QStringLiteral("http"));
    url.setPath(path);
    return url.isValid() ? url : QUrl();
}

bool isServiceUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    return url.scheme() == QLatin1String("http") && isLoopbackHost(url.host());
}

}  // namespace net
