/*
 * Builds network clients that share one proxy setting and fill in a user agent and a redirect
 * policy where a request has none. installHttpOverrides has to run before createHttpClient, which
 * applies the setting once, at creation.
 */
#include "net/http_client.h"

#include <QNetworkRequest>

#include "net/redirect_guard.h"

namespace net {

namespace {

std::optional<HttpProxy>& installedProxy()
{
    static std::optional<HttpProxy> proxy;
    return proxy;
}

class AppHttpClient : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* body) override
    {
        QNetworkRequest request(original);
        if (!request.hasRawHeader("User-Agent"))
            request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
        // Read before the policy is set below; afterwards the attribute would be valid for every
        // request and none would count as guarded.
        const bool guarded = !request.attribute(QNetworkRequest::RedirectPolicyAttribute).isValid();
        if (guarded)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, body);
        // UserVerifiedRedirectPolicy makes a redirect wait for the reply's redirectAllowed signal,
        // so the guard is attached before the reply is handed out.
        if (guarded) guardRedirects(reply);
        return reply;
    }
};

}  // namespace

void installHttpOverrides(std::optional<HttpProxy> proxy) { installedProxy() = std::move(proxy); }

QNetworkAccessManager* createHttpClient(QObject* parent)
{
    auto* client = new AppHttpClient(parent);
    applyProxy(client, installedProxy());
    return client;
}

}  // namespace net
