/*
 * Carries out one GET as a chain of hops and shows the caller a single reply. A hop begins in
 * startHop, which has the address judged as written and finds its IP addresses, goes on to pass,
 * which has those judged, and then to send, which issues the request. onHead decides what the
 * response means: a redirect drops the hop and leads back to startHop, while any other head sets
 * answered_, after which signals and reads pass through from hop_. The finished state ends the
 * chain: steps still waiting then do nothing.
 */
#include "net/checked_reply.h"

#include <QPointer>
#include <optional>

#include "net/host_lookup.h"
#include "net/pinned_hop.h"

namespace net {

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The errors after which onHopFinished tries the next address of the same name. A timeout is not
// among them and ends the reply.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
           error == QNetworkReply::UnknownNetworkError;
}

class CheckedReply final : public QNetworkReply {
public:
    CheckedReply(QNetworkAccessManager& client, const QNetworkRequest& request, HopCheck check)
        : client_(&client), request_(request), check_(std::move(check))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Nothing is reported before the caller has connected to the reply.
        QMetaObject::invokeMethod(
            this, [this] { startHop(request_.url(), HopCheck::Hop::first); }, Qt::QueuedConnection);
    }

    ~CheckedReply() override
    {
        // The hop's reply belongs to its client, which deletes its replies
        // when it goes, hence no parent here.
        if (hop_) {
            hop_->disconnect(this);
            hop_->abort();
            hop_->deleteLater();
        }
    }

    void abort() override { fail(OperationCanceledError, QStringLiteral("Operation canceled")); }

    // Until answered_ is set the hop's bytes are left out, so the body of a redirect is not
    // offered as the answer.
    qint64 bytesAvailable() const override
    {
        return QNetworkReply::bytesAvailable() + (answered_ && hop_ ? hop_->bytesAvailable() : 0);
    }

    // The base class keeps the size, and send() hands it to later hops; 0, the default, means no
    // limit.
    void setReadBufferSize(qint64 size) override
    {
        QNetworkReply::setReadBufferSize(size);
        if (hop_) hop_->setReadBufferSize(size);
    }

protected:
    // 0 tells the reader that more may come, -1 that the reply has ended. The hop is read first,
    // so bytes it still holds after the finish are handed out before the -1.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 read = answered_ && hop_ ? hop_->read(data, maxSize) : 0;
        if (read > 0) return read;
        return isFinished() ? -1 : 0;
    }

private:
    void startHop(const QUrl& url, HopCheck::Hop hop)
    {
        // An abort() can come before the queued first call, or from a slot of redirected() before
        // the next hop.
        if (isFinished()) return;
        current_ = url;
        if (const QString refusal = check_.refusalAsWritten(url, hop); !refusal.isEmpty())
            return fail(ContentAccessDenied, refusal);
        // Decided once per hop, so that the lookup, the address check and the sending agree on the
        // route.
        const bool proxied = goesThroughProxy(*client_, url);
        if (const std::optional<QHostAddress> literal = literalAddress(url)) return pass(url, {*literal}, hop, proxied);
        lookUpHost(url.host(), this, [this, url, hop, proxied](const QList<QHostAddress>& addresses) {
            if (isFinished()) return;
            // Through a proxy the proxy resolves the name; what this computer
            // makes of it still counts where it knows the name.
            if (addresses.isEmpty() && !proxied)
                return fail(HostNotFoundError, QStringLiteral("Host %1 not found").arg(url.host()));
            pass(url, addresses, hop, proxied);
        });
    }

    void pass(const QUrl& url, const QList<QHostAddress>& addresses, HopCheck::Hop hop, bool proxied)
    {
        if (const QString refusal = check_.admit(url, addresses, hop); !refusal.isEmpty())
            return fail(ContentAccessDenied, refusal);
        // The admitted addresses wait here. If connectionOrder gives two, the first is used now
        // and the second is the spare for onHopFinished. A proxied hop has no spares and is sent
        // without a pinned address.
        untried_ = proxied ? QList<QHostAddress>{} : connectionOrder(addresses);
        send(url, proxied ? std::nullopt : std::optional(untried_.takeFirst()));
    }

    void send(const QUrl& url, const std::optional<QHostAddress>& pinned)
    {
        QNetworkRequest request(request_);
        // Otherwise Qt could follow a redirect by itself, without asking check_.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setUrl(url);
        hop_ = pinned ? clientForPinned(*client_).get(pinnedRequest(request, url, *pinned)) : client_->get(request);
        if (readBufferSize() > 0) hop_->setReadBufferSize(readBufferSize());
        connect(hop_, &QNetworkReply::socketStartedConnecting, this, &QNetworkReply::socketStartedConnecting);
        connect(hop_, &QNetworkReply::requestSent, this, &QNetworkReply::requestSent);
        connect(hop_, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(hop_, &QNetworkReply::readyRead, this, [this] {
            if (answered_) emit readyRead();
        });
        connect(hop_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            if (answered_) emit downloadProgress(received, total);
        });
        connect(hop_, &QNetworkReply::finished, this, [this] { onHopFinished(); });
    }

    bool hasHead() const { return hop_ && hop_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

    void onHead()
    {
        // When followRedirect returns true, the hop has been dropped and hop_ may be null or a new
        // hop, so nothing below may run.
        if (answered_ || !hasHead() || followRedirect()) return;
        // Set before metaDataChanged goes out, so a slot that reads at once already reaches the
        // body.
        answered_ = true;
        setUrl(current_);
        for (const auto attribute :
             {QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute})
            setAttribute(attribute, hop_->attribute(attribute));
        for (const auto& [name, value] : hop_->rawHeaderPairs()) setRawHeader(name, value);
        emit metaDataChanged();
    }

    bool followRedirect()
    {
        const int status = hop_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = hop_->rawHeader("Location");
        if (!isRedirectStatus(status) || location.isEmpty()) return false;
        // The status and Location had to be read before this, because dropHop clears hop_.
        dropHop();
        // The tenth redirect is still followed; the eleventh makes redirects_ 11 and ends the
        // reply.
        if (++redirects_ > kMaxCheckedRedirects) {
            fail(TooManyRedirectsError, QStringLiteral("too many redirects"));
            return true;
        }
        // A relative Location counts from this hop's address: at /a/b, "c" leads to /a/c on the
        // same host.
        const QUrl next = current_.resolved(QUrl::fromEncoded(location));
        emit redirected(next);
        startHop(next, HopCheck::Hop::redirect);
        return true;
    }

    void onHopFinished()
    {
        QNetworkReply* const hop = hop_;
        // Handles a head that has not been dealt with yet; once answered_ is set this does
        // nothing.
        onHead();
        if (hop_ != hop || isFinished()) return;  // on to the next hop, or ended
        if (!answered_ && !untried_.isEmpty() && !hasHead() && isConnectionFailure(hop->error())) {
            // The next address the name gave, which was checked with it.
            dropHop();
            return send(current_, untried_.takeFirst());
        }
        if (!answered_) return fail(hop->error(), hop->errorString());
        // An answer such as 404 has a head and a body and still carries an error, which is passed
        // on before finished.
        if (hop_->error() != NoError) {
            setError(hop_->error(), hop_->errorString());
            emit errorOccurred(hop_->error());
        }
        setFinished(true);
        emit finished();
    }

    // The signals are cut and hop_ is cleared before the abort, so that the abort cannot lead back
    // into onHopFinished. The deletion is deferred because the call can come from one of the hop's
    // own signals.
    void dropHop()
    {
        if (!hop_) return;
        QNetworkReply* hop = std::exchange(hop_, nullptr);
        hop->disconnect(this);
        hop->abort();
        hop->deleteLater();
    }

    // Ends the reply once; later calls return at the first line. Before an answer the hop is
    // dropped, after it the aborted hop stays in hop_ for the destructor. Error and finished state
    // are set before the signals, so slots see the final state.
    void fail(NetworkError code, const QString& text)
    {
        if (isFinished()) return;
        if (!answered_)
            dropHop();
        else if (hop_) {
            hop_->disconnect(this);
            hop_->abort();
        }
        setError(code, text);
        setFinished(true);
        emit errorOccurred(code);
        emit finished();
    }

    QNetworkAccessManager* client_;
    QNetworkRequest request_;
    HopCheck check_;
    QUrl current_;
    QList<QHostAddress> untried_;  // of the current hop's name
    QPointer<QNetworkReply> hop_;
    int redirects_ = 0;
    // True once the final head has been taken over; from then on hop_ is not replaced by another
    // hop.
    bool answered_ = false;
};

}  // namespace

// Qt gives a server's 403 the same error code, but onHead has then copied its status, so the
// result is false. A refused hop ends the reply before a status is set, even after redirects.
bool isRefused(const QNetworkReply& reply)
{
    return reply.error() == QNetworkReply::ContentAccessDenied &&
           !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

QNetworkReply* getChecked(QNetworkAccessManager& client, const QNetworkRequest& request, HopCheck check)
{
    return new CheckedReply(client, request, std::move(check));
}

}  // namespace net
