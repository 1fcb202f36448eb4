/*
 * Looks for a release newer than the running program in an appcast feed. A check, asked for by a
 * caller or started by the repeating timer, downloads the feed within a time and a size limit,
 * takes the highest version from its XML and compares it with the program's own. Each step throws
 * when it cannot go on, and the check turns that into one logged warning and a Failed report. One
 * flag keeps checks from overlapping.
 */
#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>
#include <chrono>
#include <memory>

#include "core/async.h"
#include "core/errors.h"
#include "core/lifetime.h"
#include "core/version.h"
#include "net/http_client.h"
#include "net/service_url.h"
#include "platform/auto_updater.h"

namespace platform {

namespace {

using namespace std::chrono_literals;

// Bounds the whole download, not only the wait for a first byte.
constexpr std::chrono::milliseconds kFeedTimeout = 30s;
// A feed lists a handful of releases; anything far bigger is not one.
constexpr qint64 kMaxFeedBytes = 1024 * 1024;
// Compared as text and not fetched: it has to equal the namespace the feed declares, character for
// character.
const QLatin1String kSparkleNamespace("http://www.andymatuschak.org/xml-namespaces/sparkle");

class FeedError : public AppError {
public:
    explicit FeedError(QString text) : text_(std::move(text)) {}
    QString text() const override { return text_; }

private:
    QString text_;
};

// The newest version that the appcast offers: per item the display version
// (shortVersionString) when given, else the build version, each either as an
// element of its own or as an attribute of the enclosure.
QString newestVersion(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    QString newest;
    QString shortVersion;
    QString buildVersion;
    bool inItem = false;
    // Items may come in any order, since each is compared with the best so far; an item without a
    // version is skipped.
    const auto takeItem = [&] {
        const QString offered = (shortVersion.isEmpty() ? buildVersion : shortVersion).trimmed();
        if (!offered.isEmpty() && (newest.isEmpty() || version::compareVersions(offered, newest) > 0)) newest = offered;
    };
    // A parse error also ends this loop, so it is checked for afterwards; a feed broken near its
    // end yields no version, even if earlier items were read.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringView name = reader.name();
            // Clearing both fields keeps one item's versions from passing to the next.
            if (name == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                inItem = true;
                shortVersion.clear();
                buildVersion.clear();
            } else if (inItem && reader.namespaceUri() == kSparkleNamespace &&
                       name == QLatin1String("shortVersionString")) {
                // The element overwrites what an enclosure gave, while the enclosure fills only
                // blanks, so a filled element wins in either order. With shortVersionString 2.1
                // and version 210, the item offers 2.1.
                shortVersion = reader.readElementText();
            } else if (inItem && reader.namespaceUri() == kSparkleNamespace && name == QLatin1String("version")) {
                buildVersion = reader.readElementText();
            } else if (inItem && name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                if (shortVersion.isEmpty())
                    shortVersion = attributes.value(kSparkleNamespace, QLatin1String("shortVersionString")).toString();
                if (buildVersion.isEmpty())
                    buildVersion = attributes.value(kSparkleNamespace, QLatin1String("version")).toString();
            }
        } else if (reader.isEndElement() && inItem && reader.name() == QLatin1String("item") &&
                   reader.namespaceUri().isEmpty()) {
            inItem = false;
            takeItem();
        }
    }
    if (reader.hasError()) throw FeedError(QStringLiteral("The update feed is not valid XML: ") + reader.errorString());
    if (newest.isEmpty()) throw FeedError(QStringLiteral("The update feed offers no version"));
    return newest;
}

// The coroutine can resume from a signal of the reply, which the network manager owns; deleting
// the manager right there would destroy the reply while it is still emitting.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Takes the address by value: a reference could dangle once the coroutine suspends.
QCoro::Task<QByteArray> fetchFeed(QUrl url)
{
    if (!net::isServiceUrl(url)) throw FeedError(QStringLiteral("No usable update feed address"));
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> client(net::createHttpClient());
    QNetworkRequest request(url);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = client->get(request);
    // Shared with the handler because the reply, deleted later, can outlive this coroutine's
    // frame.
    const auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received <= kMaxFeedBytes || *tooLarge) return;
        *tooLarge = true;
        // Queued: aborting finishes the reply inside its own signal otherwise.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    const bool finished = co_await qCoro(reply).waitForFinished(kFeedTimeout);
    if (!finished) {
        reply->abort();
        throw FeedError(QStringLiteral("The update feed did not answer within %1 s").arg(kFeedTimeout.count() / 1000));
    }
    // Tested before the reply's error, because the abort would otherwise show up as a plain read
    // failure.
    if (*tooLarge) throw FeedError(QStringLiteral("The update feed is too large"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Comes before the general error so that a 404 is reported by its number.
    if (status.isValid() && status.toInt() != 200)
        throw FeedError(QStringLiteral("The update feed answered HTTP %1").arg(status.toInt()));
    if (reply->error() != QNetworkReply::NoError || !status.isValid())
        throw FeedError(QStringLiteral("The update feed could not be read: ") + reply->errorString());
    co_return reply->readAll();
}

class FeedAutoUpdater final : public AutoUpdater {
public:
    FeedAutoUpdater()
    {
        connect(&schedule_, &QTimer::timeout, this, [this] { checkForUpdates(true); });
    }

    void setFeedUrl(const QUrl& url) override { feedUrl_ = url; }

    void setScheduledCheckInterval(int seconds) override
    {
        // A negative interval counts as 0. Setting an interval restarts the countdown, so the
        // first scheduled check comes one full interval later.
        interval_ = qMax(0, seconds);
        if (interval_ == 0) {
            schedule_.stop();
        } else {
            schedule_.start(std::chrono::seconds(interval_));
        }
    }

    // A check asked for while one runs joins it.
    void checkForUpdates(bool inBackground) override
    {
        Q_UNUSED(inBackground);
        if (checking_) return;
        // Set before the report, so a slot that asks for another check returns at once.
        checking_ = true;
        emit reported(Outcome::Checking, {});
        async::start(check(), QStringLiteral("update check: "));
    }

    QUrl feedUrl() const override { return feedUrl_; }
    int scheduledCheckInterval() const override { return interval_; }

private:
    // The result is kept in locals and reported after the try block, since a handler cannot
    // co_await.
    QCoro::Task<void> check()
    {
        const lifetime::Guard alive(this);
        Outcome outcome = Outcome::Failed;
        QString offered;
        try {
            const QByteArray feed = co_await fetchFeed(feedUrl_);
            offered = newestVersion(feed);
            outcome =
                version::compareVersions(offered, version::appVersion()) > 0 ? Outcome::NewVersion : Outcome::UpToDate;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("update check: ") + errorText(std::current_exception());
        }
        // Members are touched again only after this await, as the updater may have been destroyed
        // during the download.
        co_await alive;
        // Cleared before the report, so a slot may start the next check from it.
        checking_ = false;
        emit reported(outcome, outcome == Outcome::NewVersion ? offered : QString());
    }

    QUrl feedUrl_;
    int interval_ = 0;
    QTimer schedule_;
    bool checking_ = false;
};

}  // namespace

QString feedFileName() { return QStringLiteral("appcast-linux.xml"); }

std::unique_ptr<AutoUpdater> createAutoUpdater() { return std::make_unique<FeedAutoUpdater>(); }

}  // namespace platform
