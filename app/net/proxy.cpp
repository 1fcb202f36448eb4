/*
 * Reads an HTTP proxy and its exceptions from the environment or JSON and decides for each host
 * whether to use it. bypass holds that decision; findProxy gives it as text and HttpProxyFactory
 * as Qt proxy objects, so both follow the same rules. Exceptions are kept as text and parsed on
 * each call, with ipv4 and inNetwork handling the numeric ones. applyProxy connects the result to
 * a network client.
 */
#include "net/proxy.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include "core/errors.h"

namespace net {

namespace {

// The order is the precedence: fromEnv stops at the first variable with a usable value.
const char* const kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                       "HTTP_PROXY",  "all_proxy",   "ALL_PROXY"};

bool isDecimal(QStringView text)
{
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// Digits only, at most `max`; anything else is none.
std::optional<int> smallNumber(QStringView text, int max)
{
    // The length limit comes before the conversion, so toInt cannot overflow: "0255" is refused
    // for its length, while "007" passes as 7.
    if (!isDecimal(text) || text.size() > 3) return std::nullopt;
    const int value = text.toInt();
    if (value > max) return std::nullopt;
    return value;
}

QStringList exceptionsFromEnv()
{
    // A no_proxy that is set but empty still wins, and NO_PROXY is then not read.
    const char* name = qEnvironmentVariableIsSet("no_proxy") ? "no_proxy" : "NO_PROXY";
    QStringList entries;
    for (const QString& piece : qEnvironmentVariable(name).split(u',')) {
        QString entry = piece.trimmed();
        if (entry.isEmpty()) continue;
        // ".example.org" becomes "*.example.org", the form bypass treats as a suffix.
        if (entry.startsWith(u'.')) entry.prepend(u'*');
        entries.append(entry);
    }
    return entries;
}

bool inNetwork(quint32 host, const QString& entry)
{
    const QStringList parts = entry.split(u'/');
    if (parts.size() != 2) return false;
    const std::optional<quint32> network = HttpProxy::ipv4(parts[0]);
    const std::optional<int> prefix = smallNumber(parts[1], 32);
    if (!network || !prefix) return false;
    // Handled apart because the shift below would be by 32, which is undefined for a 32-bit value.
    if (*prefix == 0) return true;
    const quint32 mask = ~quint32(0) << (32 - *prefix);
    return (host & mask) == (*network & mask);
}

}  // namespace

std::optional<HttpProxy> HttpProxy::fromEnv()
{
    for (const char* name : kProxyVariables) {
        const QUrl uri(qEnvironmentVariable(name));
        if (!uri.isValid() || uri.host().isEmpty()) continue;
        if (!uri.scheme().isEmpty() && uri.scheme() != u"http") continue;
        return HttpProxy(uri.host(), uri.port(80), exceptionsFromEnv());
    }
    return std::nullopt;
}

QString HttpProxy::findProxy(const QUrl& uri) const
{
    if (bypass(uri.host())) return QStringLiteral("DIRECT");
    return QStringLiteral("PROXY %1:%2").arg(host).arg(port);
}

bool HttpProxy::bypass(const QString& rawHost) const
{
    const QString host = rawHost.toLower();
    if (host == u"localhost" || host == u"::1") return true;
    if (host.endsWith(u".local")) return true;
    const std::optional<quint32> address = ipv4(host);
    if (address && (*address >> 24) == 127) return true;

    for (const QString& raw : exceptions) {
        const QString entry = raw.trimmed().toLower();
        if (entry.isEmpty()) continue;
        if (entry.startsWith(u"*.")) {
            // Dropping the star leaves ".example.org", which matches "a.example.org" but not
            // "example.org" itself; that needs its own entry.
            if (host.endsWith(QStringView(entry).mid(1))) return true;
        } else if (address && entry.contains(u'/')) {
            if (inNetwork(*address, entry)) return true;
        } else if (entry == host) {
            return true;
        }
    }
    return false;
}

std::optional<quint32> HttpProxy::ipv4(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) return std::nullopt;
    quint32 value = 0;
    for (const QString& part : parts) {
        const std::optional<int> byte = smallNumber(part, 255);
        if (!byte) return std::nullopt;
        value = (value << 8) | quint32(*byte);
    }
    return value;
}

QString HttpProxy::url() const
{
    // An IPv6 literal needs its brackets back to make a usable address.
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("http://%1:%2").arg(shownHost).arg(port);
}

Json HttpProxy::toJson() const
{
    Json list = Json::array();
    for (const QString& entry : exceptions) list.push_back(json::toStd(entry));
    return Json{{"host", json::toStd(host)}, {"port", port}, {"exceptions", std::move(list)}};
}

std::optional<HttpProxy> HttpProxy::fromJson(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const auto member = [&](const char* key) -> const Json& {
        // A static null value stands for an absent member, so the returned reference stays valid
        // and the type checks below reject it like a wrong type.
        static const Json missing;
        const auto it = value.find(key);
        return it == value.end() ? missing : *it;
    };
    const Json& host = member("host");
    const Json& port = member("port");
    const Json& exceptions = member("exceptions");
    if (!host.is_string()) throw ArgumentError(QStringLiteral("proxy host must be a string"));
    // The type is tested first, since get would throw the JSON library's own error for a string.
    // The range check makes the later narrowing to int and quint16 lossless.
    if (!port.is_number_integer() || port.get<qint64>() < 0 || port.get<qint64>() > 65535)
        throw ArgumentError(QStringLiteral("proxy port must be an integer from 0 to 65535"));
    if (!exceptions.is_array()) throw ArgumentError(QStringLiteral("proxy exceptions must be a list"));
    QStringList entries;
    for (const Json& entry : exceptions) {
        if (!entry.is_string()) throw ArgumentError(QStringLiteral("proxy exceptions must be strings"));
        entries.append(json::toQString(entry.get<std::string>()));
    }
    return HttpProxy(json::toQString(host.get<std::string>()), int(port.get<qint64>()), std::move(entries));
}

std::optional<HttpProxy> systemProxy()
{
    // Initialised once, so later changes to the environment have no effect on this value.
    static const std::optional<HttpProxy> proxy = HttpProxy::fromEnv();
    return proxy;
}

QList<QNetworkProxy> HttpProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    if (proxy_.bypass(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return {QNetworkProxy(QNetworkProxy::HttpProxy, proxy_.host, quint16(proxy_.port))};
}

void applyProxy(QNetworkAccessManager* client, const std::optional<HttpProxy>& proxy)
{
    if (proxy) {
        client->setProxyFactory(new HttpProxyFactory(*proxy));  // the client owns it
    } else {
        // NoProxy is set explicitly, because a client left at its default would follow the
        // application-wide proxy.
        client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
}

}  // namespace net
