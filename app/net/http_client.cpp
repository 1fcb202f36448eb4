#include "net/http_client.h"

namespace net {

QNetworkAccessManager* createHttpClient(QObject* parent)
{
    return new QNetworkAccessManager(parent);
}

}  // namespace net
