/*
 * Downloads the installer's files and JSON in coroutines and reports failures as InstallError.
 * tryGet does the network work: it checks the address, approves each redirect, waits in stages
 * with a time limit for each, and collects the body under a size limit. get and json build on it
 * and differ in how they treat a 404. Signals of the reply wake the coroutine, which looks at the
 * reply's state again after each wait.
 */
#include "plugin/installer_http.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

#include "core/version.h"
#include "core/wakeup.h"
#include "l10n/l10n.h"
#include "net/http_client.h"
#include "net/reply_progress.h"
#include "plugin/install_error.h"

namespace plugin {

namespace {

bool isLoopback(const QString& host)
{
    QString bare = host.toLower();
    // QHostAddress does not parse the brackets of an IPv6 host, so "[::1]" is tested as "::1".
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) bare = bare.mid(1, bare.size() - 2);
    if (bare == QLatin1String("localhost")) return true;
    QHostAddress address;
    return address.setAddress(bare) && address.isLoopback();
}

// Errors of the connection itself rather than an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    if (error == QNetworkReply::NoError) return false;
    // Qt's codes 201 to 299 are content errors (404 is 203) and 401 to 499 server errors (500 is
    // 401). Those go on to the status checks in tryGet.
    return !(code >= 201 && code <= 299) && !(code >= 401 && code <= 499);
}

InstallError networkError(const QString& message) { return InstallError(l10n::L().pluginErrDownloadNetwork(message)); }

}  // namespace

bool fetchAddressAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopback(url.host());
}

bool redirectAllowed(const QUrl& from, const QUrl& to)
{
    if (!fetchAddressAllowed(to)) return false;
    // Moving from http on loopback up to https is fine; from https even a loopback http address is
    // refused.
    return !(from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() != QLatin1String("https"));
}

InstallerHttp::InstallerHttp(InstallerSettings settings)
    : settings_(std::move(settings)), client_(net::createHttpClient())
{}

InstallerHttp::~InstallerHttp() = default;

bool InstallerHttp::isApiHost(const QUrl& url) const
{
    return url.host().compare(settings_.apiBase.host(), Qt::CaseInsensitive) == 0 &&
           url.port(-1) == settings_.apiBase.port(-1);
}

QUrl InstallerHttp::apiUrl(const QString& owner, const QString& repo, const QStringList& rest) const
{
    QString path = settings_.apiBase.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // The encoding covers "/" too, so a value such as "a/b" becomes "a%2Fb" and stays one path
    // segment.
    path += QStringLiteral("/repos/") + QString::fromLatin1(QUrl::toPercentEncoding(owner)) + QLatin1Char('/') +
            QString::fromLatin1(QUrl::toPercentEncoding(repo));
    for (const QString& piece : rest) path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(piece));
    QUrl url = settings_.apiBase;
    // The path is already encoded; the default mode of setPath would encode each "%" again, as
    // "%25".
    url.setPath(path, QUrl::StrictMode);
    return url;
}

QCoro::Task<std::optional<QByteArray>> InstallerHttp::tryGet(const QUrl& url)
{
    const auto& L = l10n::L();
    if (!fetchAddressAllowed(url)) throw InstallError(L.pluginErrHttpLink());

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", QByteArrayLiteral("Melvanto/") + QByteArray(version::kAppVersion));
    // Under this policy Qt holds every redirect until redirectAllowed is emitted, which the
    // handler below does after its check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (isApiHost(url)) request.setRawHeader("Accept", "application/vnd.github+json");

    cache::Wakeup wakeup;
    QPointer<QNetworkReply> reply = client_->get(request);
    // Runs on every way out, exceptions included. The handlers refer to locals declared further
    // down, which are gone by then, and abort() emits signals at once, so the disconnect has to
    // come first.
    const auto closeReply = qScopeGuard([&] {
        if (!reply) return;
        QObject::disconnect(reply, nullptr, wakeup.context(), nullptr);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    });

    net::ReplyProgress progress;
    QUrl current = url;
    std::optional<QUrl> refused;
    QObject* context = wakeup.context();
    QObject::connect(reply, &QNetworkReply::redirected, context, [&](const QUrl& to) {
        if (redirectAllowed(current, to)) {
            // The next hop is judged against this one, not against the first address, so a chain
            // that has reached https cannot drop back to http.
            current = to;
            emit reply->redirectAllowed();
        } else {
            refused = to;
            reply->abort();
        }
        wakeup.notify();
    });
    net::watchProgress(reply, wakeup, progress);

    QDeadlineTimer deadline(settings_.connectTimeout);
    while (!progress.sent && !progress.answered && !reply->isFinished()) {
        if (deadline.hasExpired())
            throw networkError(QStringLiteral("connection timed out after %1 s: %2")
                                   .arg(net::secondsText(settings_.connectTimeout), url.host()));
        // Waits only for the time left, so wake-ups that bring no progress do not extend the
        // stage. The head stage below starts a deadline of its own: by default up to 15 s here,
        // then up to 30 s.
        co_await wakeup.wait(net::remainingOf(deadline));
    }
    deadline = QDeadlineTimer(settings_.headTimeout);
    while (!progress.answered && !reply->isFinished()) {
        if (deadline.hasExpired())
            throw InstallError(QStringLiteral("No response within %1 s: %2")
                                   .arg(net::secondsText(settings_.headTimeout), url.toDisplayString()));
        co_await wakeup.wait(net::remainingOf(deadline));
    }

    // Checked before the reply's error: aborting on a refused redirect also leaves a transport
    // error, which would hide the real reason.
    if (refused) throw InstallError(L.pluginErrRedirectRefused(refused->toDisplayString()));
    if (reply->isFinished() && isTransportError(reply->error())) throw networkError(reply->errorString());
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid()) throw networkError(reply->errorString());
    const int status = statusValue.toInt();
    if (status == 404) co_return std::nullopt;
    // `current` is the address after redirects, so a 403 from another host is reported as a plain
    // HTTP status.
    if (status == 403 && isApiHost(current)) throw InstallError(L.pluginErrGithubRateLimit());
    if (status != 200) throw InstallError(L.pluginErrDownloadHttp(status));

    // Refuses early when the length is announced; the check in the loop covers answers that
    // announce none. A body of exactly the limit passes.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > settings_.maxDownloadBytes)
        throw InstallError(L.pluginErrTooLarge());
    QByteArray body;
    for (;;) {
        if (reply->bytesAvailable() > 0) {
            body += reply->readAll();
            if (body.size() > settings_.maxDownloadBytes) throw InstallError(L.pluginErrTooLarge());
            continue;
        }
        // Tested only once nothing is left to read, since a finished reply may still hold the last
        // bytes.
        if (reply->isFinished()) break;
        const bool woken = co_await wakeup.wait(settings_.chunkTimeout);
        // The limit is on one pause, not on the whole body: each wait starts it anew.
        if (!woken && reply->bytesAvailable() == 0 && !reply->isFinished())
            throw InstallError(QStringLiteral("No data for %1 s: %2")
                                   .arg(net::secondsText(settings_.chunkTimeout), current.toDisplayString()));
    }
    // A connection lost midway still has status 200; without this check the cut body would be
    // returned as complete.
    if (reply->error() != QNetworkReply::NoError) throw networkError(reply->errorString());
    co_return body;
}

QCoro::Task<QByteArray> InstallerHttp::get(const QUrl& url)
{
    std::optional<QByteArray> body = co_await tryGet(url);
    if (!body) throw InstallError(l10n::L().pluginErrNotFoundUrl(url.toDisplayString()));
    co_return std::move(*body);
}

QCoro::Task<std::optional<Json>> InstallerHttp::json(const QUrl& url, bool missingAllowed)
{
    std::optional<QByteArray> body = co_await tryGet(url);
    if (!body) {
        if (missingAllowed) co_return std::nullopt;
        throw InstallError(l10n::L().pluginErrNotFoundUrl(url.toDisplayString()));
    }
    Json value;
    try {
        value = json::parse(*body);
    } catch (const std::exception& error) {
        throw InstallError(QStringLiteral("FormatException: ") + QString::fromUtf8(error.what()));
    }
    // missingAllowed concerns 404 alone: valid JSON that is not an object, such as "[]", gives
    // none either way.
    if (!value.is_object()) co_return std::nullopt;
    co_return value;
}

}  // namespace plugin
