#pragma once

#include <QUrl>

class QNetworkReply;

namespace net {

// Whether one of the program's requests may follow a redirect from one
// address to the next: never from elsewhere to this computer (an address a
// plug-in names for a cover or a stream would otherwise reach the servers on
// this computer that the plug-in itself may not), and never from https to
// http. A name is judged as written; guardRedirects also looks it up.
bool redirectMayLead(const QUrl& from, const QUrl& to, const QUrl& original);

// Has the reply (made with QNetworkRequest::UserVerifiedRedirectPolicy)
// follow only the redirects redirectMayLead allows, looking a name up as the
// connection would; a refused redirect aborts the reply.
void guardRedirects(QNetworkReply* reply);

}  // namespace net
