#pragma once

#include <QNetworkAccessManager>
#include <optional>

#include "net/proxy.h"

namespace net {

inline constexpr char kUserAgent[] = "Melvanto";
// Image and stream hosts serve browsers more readily than unknown programs,
// so the disk caches send this instead.
inline constexpr char kBrowserUserAgent[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";

// The HTTP settings of the main thread: the proxy read at start, or none.
// Start-up installs them once, before the first client exists; clients made
// earlier keep what they had.
void installHttpOverrides(std::optional<HttpProxy> proxy);

// Every HTTP client that code on the main thread creates comes from here, so
// they all send the user agent "Melvanto" (unless a request sets its own),
// follow the proxy rules and follow redirects as guardRedirects allows
// (unless a request sets its own redirect policy). Plug-in workers build their own clients.
QNetworkAccessManager* createHttpClient(QObject* parent = nullptr);

}  // namespace net
