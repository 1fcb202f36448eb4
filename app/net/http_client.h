#pragma once

#include <QNetworkAccessManager>

namespace net {

// Every HTTP client that code on the main thread creates comes from here, so
// they all share the program's user agent and proxy rules.
QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);

}  // namespace net
