#include "net/http_client.h"

#include <QNetworkRequest>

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
        if (original.hasRawHeader("User-Agent")) return QNetworkAccessManager::createRequest(op, original, body);
        QNetworkRequest request(original);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
        return QNetworkAccessManager::createRequest(op, request, body);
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
