#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "net/hop_check.h"

namespace net {

// Requests `request` (a GET) with `client` and follows its redirects itself,
// so that `check` judges every hop before anything is sent to it: the
// address as written, then the addresses its host name resolves to. The
// connection goes to the address that was checked, keeping the name for the
// Host header and the TLS peer; a hop that goes through the client's proxy
// is sent by name, and the proxy resolves it. At most kMaxCheckedRedirects
// redirects are followed.
//
// The reply stands for the final answer: only its head is reported as
// metadata and only its body is read. A refused hop ends the reply with
// ContentAccessDenied and the refusal as its error string. The reply has no
// parent: the caller deletes it.
QNetworkReply* getChecked(QNetworkAccessManager& client, const QNetworkRequest& request, HopCheck check);

inline constexpr int kMaxCheckedRedirects = 10;

// Whether a reply of getChecked ended because `check` refused a hop (its
// error string says why), rather than by an answer or a failure.
bool isRefused(const QNetworkReply& reply);

}  // namespace net
