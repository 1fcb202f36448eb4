// The script's fetch: every hop checked against the plug-in's network
// permission, redirects followed here, bodies held until the script takes them.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <coroutine>

#include <qcorotask.h>

#include "core/async.h"
#include "core/lenient.h"
#include "net/pinned_hop.h"
#include "plugin/host_error.h"
#include "plugin/worker/host_ops.h"
#include "plugin/worker/plugin_runtime.h"
#include "plugin/worker/utf8_repair.h"

namespace plugin {

namespace {

// Lets a fetch wait for any news from its reply, or for a time-out. The
// coroutine is resumed from the event loop, never from inside the reply's own
// signal, and a wake-up that comes after the waker is gone is dropped.
class ReplyWaker : public QObject {
    Q_OBJECT

public:
    // All five signals lead to poke(), so a waiting fetch is woken by any progress and must look
    // at the reply itself to learn what changed. The connections end with this object.
    explicit ReplyWaker(QNetworkReply* reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWaker::poke);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWaker::poke);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaker::poke);
        connect(reply, &QNetworkReply::requestSent, this, &ReplyWaker::poke);
        connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWaker::poke);
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { resume(false); });
    }

    // co_await wait(limit): true on news, false when the limit passed first.
    auto wait(std::chrono::milliseconds limit)
    {
        // A limit below zero counts as zero and fires on the next pass of the event loop. Starting
        // the timer again replaces the time left from an earlier wait.
        timer_.start(std::max<qint64>(0, limit.count()));
        struct Awaiter {
            ReplyWaker* waker;
            // Always suspends, even when the reply has already finished. Callers therefore test
            // the reply right before waiting: nothing can arrive between that test and the wait,
            // but news from before it wakes nobody.
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { waker->handle_ = handle; }
            bool await_resume() const noexcept { return waker->woke_; }
        };
        return Awaiter{this};
    }

private:
    void poke()
    {
        // News with nobody waiting is dropped, and a burst of signals shares one queued wake-up.
        if (!handle_ || posted_) return;
        posted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before resuming, because the coroutine may wait again at once and its
                // next news must be able to queue a new wake-up.
                posted_ = false;
                resume(true);
            },
            Qt::QueuedConnection);
    }

    void resume(bool woke)
    {
        if (!handle_) return;
        timer_.stop();
        woke_ = woke;
        // The handle is emptied first: the coroutine may store a new one or destroy this waker
        // while it runs. No member may be touched after this call.
        std::exchange(handle_, {}).resume();
    }

    QTimer timer_;
    std::coroutine_handle<> handle_;
    bool posted_ = false;
    bool woke_ = false;
};

// Waits for the addresses of a host name, or for a time-out (an empty
// answer).
class HostLookup : public QObject {
public:
    auto lookUp(const QString& name, std::chrono::milliseconds limit)
    {
        timer_.setSingleShot(true);
        // A time-out hands over an empty list, so the caller can't tell it from a lookup that
        // found nothing.
        connect(&timer_, &QTimer::timeout, this, [this] { resume({}); });
        timer_.start(std::max<qint64>(0, limit.count()));
        QHostInfo::lookupHost(name, this, [this](const QHostInfo& info) { resume(info.addresses()); });
        struct Awaiter {
            HostLookup* lookup;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { lookup->handle_ = handle; }
            QList<QHostAddress> await_resume() const { return lookup->addresses_; }
        };
        return Awaiter{this};
    }

private:
    void resume(QList<QHostAddress> addresses)
    {
        // The answer and the time-out both come here. The first one takes the handle, and the
        // later one finds it empty and changes nothing.
        if (!handle_) return;
        timer_.stop();
        addresses_ = std::move(addresses);
        // Never from inside the lookup's own delivery.
        QMetaObject::invokeMethod(
            this, [handle = std::exchange(handle_, {})] { handle.resume(); }, Qt::QueuedConnection);
    }

    QTimer timer_;
    std::coroutine_handle<> handle_;
    QList<QHostAddress> addresses_;
};

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int defaultPort(const QUrl& url) { return url.scheme().toLower() == QLatin1String("https") ? 443 : 80; }

// Compares scheme, host and effective port, without regard to case. An http address without a port
// matches the same host with port 80 written out; the https one differs in both scheme and port.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// The status attribute is set once the response head has been read, so this also tells whether an
// answer has begun.
bool hasStatus(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

// A failure of the connection itself, not an HTTP answer with an error status.
bool transportFailed(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) return false;
    if (!hasStatus(reply)) return true;
    // Qt numbers its errors by layer, with content errors from 201 up. A 404 gives
    // ContentNotFoundError (203) and counts as an answer; a connection closed in mid-body gives
    // RemoteHostClosedError (2) and counts as a failure, although a status is there.
    return error < QNetworkReply::ContentAccessDenied;  // connection, proxy and cancel errors
}

using Pairs = QList<QPair<QByteArray, QByteArray>>;

}  // namespace

// Refuses a bad or forbidden address at once by throwing to its caller. What goes wrong later, in
// _fetch, reaches the script through _resolve with the operation's id instead.
void PluginRuntime::_fetchStart(const Json& args)
{
    const Json& member = models::field(args, "url");
    // A null url passes this test, becomes an empty text and is then refused below as not being a
    // web address.
    if (!member.is_null() && !member.is_string())
        throw HostError(
            QStringLiteral("TypeError: url must be a string, not %1").arg(QLatin1String(member.type_name())));
    const QString text = member.is_string() ? json::toQString(member.get<std::string>()) : QString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url) || url.host().isEmpty())
        throw HostError(QStringLiteral("fetch: only http(s) URLs: ") + text);
    if (!allows(url))
        throw HostError(QStringLiteral("fetch: ") + url.host() +
                        QStringLiteral(" is not in the plugin's network permission"));
    const qint64 id = models::_i(models::field(args, "id"));
    // Starts the fetch from the event loop, after the current call has returned. The lambda keeps
    // copies because args is only a reference, and it is dropped if the runtime is destroyed
    // first.
    QTimer::singleShot(0, this,
                       [this, id, url, args] { async::start(_fetch(id, url, args), QStringLiteral("fetch: ")); });
}

// Runs one fetch to its end: each turn of the loop sends one hop, and the last reply's body is
// stored for _body. The parameters are taken by value because they must outlive the caller across
// every co_await. An aborted or disposed fetch returns without resolving anything.
QCoro::Task<void> PluginRuntime::_fetch(qint64 id, QUrl url, Json args)
{
    QNetworkReply* reply = nullptr;
    // Lets go of the current reply. It empties the pointer, so a second call, as from the catch
    // block after a redirect, does nothing.
    const auto forget = [&] {
        if (reply) {
            inFlight_.remove(id);
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            reply = nullptr;
        }
    };
    try {
        QByteArray method = textMember(args, "method").toUpper().toUtf8();
        if (models::field(args, "method").is_null()) method = "GET";
        Pairs headers;
        for (const Json& pair : models::field(args, "headers")) {
            if (pair.is_array() && pair.size() == 2)
                headers.append({models::textForm(pair[0]).toUtf8(), models::textForm(pair[1]).toUtf8()});
        }
        std::optional<QByteArray> body;
        const Json& base64 = models::field(args, "bodyBase64");
        const Json& textBody = models::field(args, "body");
        // The base64 form wins when both are given. An empty string still makes a body; with
        // neither member a string, the request is sent without one.
        if (base64.is_string())
            body = QByteArray::fromBase64(QByteArray::fromStdString(base64.get<std::string>()));
        else if (textBody.is_string())
            body = QByteArray::fromStdString(textBody.get<std::string>());
        // Only "manual" and "error" are told apart below; any other text follows redirects.
        const QString mode = models::field(args, "redirect").is_string() ? models::_s(models::field(args, "redirect"))
                                                                         : QStringLiteral("follow");
        int hops = 0;

        for (;;) {
            // The permission holds for the address connected to: a name that
            // leads to this computer (an /etc/hosts entry, "localhost.") must
            // be named explicitly, like a local address written out. The
            // connection goes to an address that was checked, unless a proxy
            // resolves the name.
            std::optional<QHostAddress> pinned;
            if (QHostAddress literal; !literal.setAddress(url.host())) {
                HostLookup lookup;
                const QList<QHostAddress> addresses = co_await lookup.lookUp(url.host(), limits_.connect);
                // The runtime may have been disposed during the lookup, so this comes before any
                // further use of its members.
                if (disposed_) co_return;
                const bool local = std::any_of(addresses.cbegin(), addresses.cend(), isLocalAddress);
                if (local && !reachesLocal(url)) {
                    throw HostError(hops == 0
                                        ? QStringLiteral("fetch: ") + url.host() +
                                              QStringLiteral(" is not in the plugin's network permission")
                                        : QStringLiteral("fetch: redirected to ") + url.host() +
                                              QStringLiteral(", which is not in the plugin's network permission"));
                }
                if (!addresses.isEmpty() && !net::goesThroughProxy(*http_, url))
                    pinned = net::connectionOrder(addresses).first();
            }
            QNetworkRequest request =
                pinned ? net::pinnedRequest(QNetworkRequest(url), url, *pinned) : QNetworkRequest(url);
            // Qt must not follow redirects itself, or the next address would skip the checks of
            // this loop. Cookies are neither added from the client's jar nor saved to it, and the
            // cache is left out both ways.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
            // An abort during the lookup finds no reply to stop and leaves only its mark, which is
            // taken up here before anything is sent.
            if (aborted_.remove(id)) co_return;
            bool hasContentType = false;
            // Setting a name again replaces its value, so the last of several equal names is the
            // one sent.
            for (const auto& [name, value] : headers) {
                request.setRawHeader(name, value);
                hasContentType = hasContentType || name.toLower() == "content-type";
            }
            if (body && !hasContentType && textBody.is_string())
                request.setRawHeader("Content-Type", "text/plain;charset=UTF-8");
            QNetworkAccessManager& client = pinned ? net::clientForPinned(*http_) : *http_;
            reply = body ? client.sendCustomRequest(request, method, *body) : client.sendCustomRequest(request, method);
            // From here on _abort can reach the reply.
            inFlight_.insert(id, reply);

            // The response head: the connection within its limit, then the answer.
            {
                ReplyWaker waker(reply);
                // Set directly by the signal, while the wake-up is queued, so the flag is already
                // true when the coroutine resumes.
                auto requestSent = std::make_shared<bool>(false);
                connect(reply, &QNetworkReply::requestSent, &waker, [requestSent] { *requestSent = true; });
                QElapsedTimer waited;
                waited.start();
                bool sent = false;
                while (!hasStatus(reply) && !reply->isFinished()) {
                    const std::chrono::milliseconds limit = sent ? limits_.fetchWait : limits_.connect;
                    // Counted from the start of the phase, not from the last wake-up: with a limit
                    // of 10 s and upload news after 4 s, the next wait gets 6 s.
                    const std::chrono::milliseconds left = limit - std::chrono::milliseconds(waited.elapsed());
                    if (left.count() <= 0 || !co_await waker.wait(left)) {
                        throw HostError(QStringLiteral("fetch failed: no %1 within %2 s")
                                            .arg(sent ? QStringLiteral("answer") : QStringLiteral("connection"))
                                            .arg(double(limit.count()) / 1000.0));
                    }
                    // The request is out, so the clock starts afresh and the limit changes from
                    // the one for connecting to the one for an answer.
                    if (!sent && *requestSent) {
                        sent = true;
                        waited.restart();
                    }
                }
            }
            if (transportFailed(reply)) throw HostError(QStringLiteral("fetch failed: ") + reply->errorString());

            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Counted for any status and mode, so two Location lines fail the fetch even where no
            // redirect would be followed.
            int locations = 0;
            QByteArray location;
            for (const auto& [name, value] : reply->rawHeaderPairs()) {
                if (name.toLower() == "location") {
                    ++locations;
                    location = value;
                }
            }
            if (locations > 1) throw HostError(QStringLiteral("fetch: more than one Location header"));
            // A POST is followed only on 303. Answered with 302, it goes to the script as an
            // ordinary response.
            const bool redirect =
                ((method == "GET" || method == "HEAD") &&
                 (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) ||
                (method == "POST" && status == 303);
            // Leaves the loop with the reply still open, for its body to be read below.
            if (!redirect || locations == 0 || mode == QLatin1String("manual")) break;

            // The status and the location are copies, so the reply can go before the next hop is
            // checked.
            forget();
            if (mode == QLatin1String("error")) throw HostError(QStringLiteral("fetch: redirected"));
            // With a limit of 10, the tenth redirect is still followed and the eleventh fails.
            if (++hops > maxRedirects) throw HostError(QStringLiteral("fetch: too many redirects"));
            // A relative location is resolved against the hop that sent it, so url must not change
            // before this.
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            if (!next.isValid() || !isWebScheme(next) || next.host().isEmpty())
                throw HostError(QStringLiteral("fetch: only http(s) URLs: ") + next.toString());
            if (!sameOrigin(url, next)) {
                // The list serves all later hops, so credentials dropped here stay away even if a
                // further redirect leads back to the first origin.
                headers.removeIf([](const auto& pair) {
                    const QByteArray name = pair.first.toLower();
                    return name == "authorization" || name == "cookie" || name == "proxy-authorization";
                });
            }
            if (!allows(next))
                throw HostError(QStringLiteral("fetch: redirected to ") + next.host() +
                                QStringLiteral(", which is not in the plugin's network permission"));
            // The other statuses keep the method and the body. A POST that gets here always
            // becomes a GET, since 303 is the only status it follows.
            if (status == 303) {
                method = "GET";
                body.reset();
            }
            url = next;
        }

        // The body, whole, under its size limit, read straight into one
        // buffer of the announced size.
        QByteArray bytes;
        {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            // The announced length is only a hint for the buffer: 100 MB announced reserves 32 MB,
            // and a negative value reserves nothing. The limit itself is kept by take().
            if (announced.isValid())
                bytes.reserve(qsizetype(std::clamp<qint64>(announced.toLongLong(), 0, maxBodyBytes)));
            const auto take = [&] {
                const qint64 available = reply->bytesAvailable();
                if (available <= 0) return;
                // Tested before the buffer grows. A body of exactly 32 MB passes; 31 MB held with
                // 2 MB more waiting fails.
                if (bytes.size() + available > maxBodyBytes)
                    throw HostError(QStringLiteral("fetch: response is over 32 MB"));
                const qsizetype at = bytes.size();
                bytes.resize(at + qsizetype(available));
                const qint64 read = reply->read(bytes.data() + at, available);
                // Cuts the buffer back to what was really read; a failed read gives -1 and adds
                // nothing.
                bytes.resize(at + qsizetype(std::max<qint64>(0, read)));
            };
            ReplyWaker waker(reply);
            for (;;) {
                // Empties what has arrived before waiting, since the waker reports only later
                // news.
                take();
                if (reply->isFinished()) {
                    take();
                    break;
                }
                // This limit applies to each wait, not to the whole body, so a slow answer may
                // take longer as long as something keeps arriving.
                if (!co_await waker.wait(limits_.fetchWait))
                    throw HostError(QStringLiteral("fetch failed: the answer stalled"));
            }
        }
        // Checked again because the connection can break after the head arrived, which would
        // otherwise pass off a cut body as complete.
        if (transportFailed(reply)) throw HostError(QStringLiteral("fetch failed: ") + reply->errorString());

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // A list of pairs rather than an object, so repeated names such as several set-cookie
        // lines stay separate.
        Json headerPairs = Json::array();
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            const QByteArray lower = name.toLower();
            // The client joins repeated Set-Cookie lines with line feeds.
            const QList<QByteArray> values = lower == "set-cookie" ? value.split('\n') : QList<QByteArray>{value};
            for (const QByteArray& one : values)
                headerPairs.push_back(Json::array({lower.toStdString(), one.toStdString()}));
        }
        forget();
        // Catches an abort whose mark was set although the reply still ended well; no body is
        // stored for it.
        if (aborted_.remove(id)) co_return;

        // The script gets only this number and asks for the body with it. Past 32 stored bodies
        // the oldest goes, and asking for that one then fails in _body.
        const qint64 rid = ++bodyCounter_;
        bodies_.emplace_back(rid, std::move(bytes));
        while (bodies_.size() > maxStoredBodies) bodies_.pop_front();
        _resolve(id, true,
                 {{"status", status},
                  {"statusText", json::toStd(reason)},
                  {"url", json::toStd(url.toString(QUrl::FullyEncoded))},
                  {"redirected", hops > 0},
                  {"headers", headerPairs},
                  {"rid", rid}});
    } catch (const std::exception& error) {
        forget();
        // Stopping a reply ends its fetch as a connection error, which lands here; the mark tells
        // it from a real failure and keeps it silent.
        if (aborted_.remove(id)) co_return;
        // A HostError's text goes to the script as it is, while other exceptions get the "fetch
        // failed: " prefix. Both arrive as a TypeError.
        const HostError* host = dynamic_cast<const HostError*>(&error);
        const QString message = host ? host->message() : QStringLiteral("fetch failed: ") + errorText(error);
        _resolve(id, false, {{"name", "TypeError"}, {"message", json::toStd(message)}});
    }
}

// Leaves a mark for _fetch and stops the reply if there is one. The mark covers the times when no
// reply is in flight, such as the lookup.
void PluginRuntime::_abort(const Json& args)
{
    const qint64 id = models::_i(models::field(args, "id"));
    aborted_.insert(id);
    if (QNetworkReply* reply = inFlight_.take(id)) reply->abort();
}

// Hands out a stored body once: it is moved out and its entry erased, so a second request for the
// same number throws.
JsRuntime::Reply PluginRuntime::_body(const Json& args)
{
    const qint64 rid = models::_i(models::field(args, "rid"));
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it) {
        if (it->first != rid) continue;
        QByteArray bytes = std::move(it->second);
        bodies_.erase(it);
        // Bytes cross as they are, text as its UTF-8 (the script gets a
        // string, not JSON to parse): either becomes a script value in one
        // copy, without decoding anything a character at a time here.
        if (models::_s(models::field(args, "as")) == QLatin1String("bytes"))
            return JsRuntime::Reply::ofBytes(std::move(bytes));
        // Any form other than "bytes" is given as text.
        return JsRuntime::Reply::ofUtf8(repairedUtf8(std::move(bytes)));
    }
    throw HostError(QStringLiteral("body is gone"));
}

}  // namespace plugin

#include "script_fetch.moc"
