#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/json.h"
#include "plugin/installer_settings.h"

class QNetworkAccessManager;

namespace plugin {

// Plug-in code travels over https only; plain http is taken from loopback
// hosts alone (a developer's own server).
bool fetchAddressAllowed(const QUrl& url);
// Whether a download may follow a redirect: the new address must be allowed
// by itself, and an https download never continues over plain http.
bool redirectAllowed(const QUrl& from, const QUrl& to);

// The HTTP client of one fetch (closed with the object). Every failure is an
// InstallError whose message the install dialog can show.
// Its coroutines take references: callers await them at once.
class InstallerHttp {
public:
    explicit InstallerHttp(InstallerSettings settings);
    ~InstallerHttp();
    InstallerHttp(const InstallerHttp&) = delete;
    InstallerHttp& operator=(const InstallerHttp&) = delete;

    // The body of a 200 answer, or none for 404.
    QCoro::Task<std::optional<QByteArray>> tryGet(const QUrl& url);
    // As tryGet, with 404 failing as "not found".
    QCoro::Task<QByteArray> get(const QUrl& url);
    // A JSON object; none when the answer is 404 (and that is allowed) or not
    // an object.
    QCoro::Task<std::optional<Json>> json(const QUrl& url, bool missingAllowed);

    // <API base>/repos/<owner>/<repo><rest>; each piece of `rest` after a "/"
    // is percent-encoded as given.
    QUrl apiUrl(const QString& owner, const QString& repo, const QStringList& rest = {}) const;

private:
    bool isApiHost(const QUrl& url) const;

    InstallerSettings settings_;
    std::unique_ptr<QNetworkAccessManager> client_;
};

}  // namespace plugin
