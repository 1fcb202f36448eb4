/*
 * Turns usage events into batched JSON posts to the collection address. event() trims texts, adds
 * the session fields and fills queue_; the first entry starts flushTimer_, whose end runs
 * _flush(), and that hands up to 25 events at a time to _post(). A second timer, armed by
 * _schedule(), feeds the daily report into the same queue. start() has to run before anything can
 * be sent, since it loads or makes the client id, and _flush() empties the queue unsent without
 * one.
 */
#include "telemetry/analytics.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include "core/async.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/lifetime.h"
#include "core/settings_limits.h"
#include "core/system.h"
#include "core/version.h"
#include "net/http_client.h"
#include "telemetry/service_settings.h"
#include "telemetry/updater.h"

namespace telemetry {

namespace {

const QString kPrefix = QStringLiteral("analytics: ");

QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// The first kMaxTextLength characters, never half a surrogate pair.
std::string capped(const std::string& utf8)
{
    const QString text = json::toQString(utf8);
    if (text.size() <= Analytics::kMaxTextLength) return utf8;
    // Counts UTF-16 units, not bytes. If unit 99 (from zero) is the first half of a pair, the cut
    // moves back and 99 units stay instead of 100.
    qsizetype length = Analytics::kMaxTextLength;
    if (text.at(length - 1).isHighSurrogate()) --length;
    return json::toStd(text.left(length));
}

class PostError : public AppError {
public:
    explicit PostError(QString text) : text_(std::move(text)) {}
    QString text() const override { return text_; }

private:
    QString text_;
};

// _post() can resume inside the reply's own finished signal, so its network manager is destroyed
// later from the event loop, not on the spot.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The reply's error without its address, which carries the API secret.
QString failureText(const QNetworkReply& reply, const QUrl& url)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) return QStringLiteral("HTTP %1").arg(status.toInt());
    QString text = reply.errorString();
    // Qt may quote the address decoded, shortened for display or percent-encoded, so each spelling
    // is replaced by the form without its query.
    for (const QString& form : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())})
        text.replace(form, url.toString(QUrl::RemoveQuery));
    return text;
}

}  // namespace

// Bridges the global analytics::event() to one Analytics. Values arrive as texts and leave as JSON
// strings. The plain reference holds because the owner keeps this object in sink_ and clears the
// global pointer before letting it go.
class Analytics::Sink : public analytics::EventSink {
public:
    explicit Sink(Analytics& owner) : owner_(owner) {}
    void event(const QString& name, const analytics::Params& params) override
    {
        Json object = Json::object();
        for (const auto& [key, value] : params) object[json::toStd(key)] = json::toStd(value);
        owner_.event(name, object);
    }

private:
    Analytics& owner_;
};

Analytics::Analytics(AnalyticsOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), startTime_(QDateTime::currentSecsSinceEpoch())
{
    if (!options_.autoCheckUpdate) options_.autoCheckUpdate = [] { return Updater::instance().autoCheck(); };
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { async::start(_flush(), kPrefix); });
    connect(&dailyTimer_, &QTimer::timeout, this, [this] {
        // The first report comes soon after the start, the later ones daily.
        if (dailyTimer_.isSingleShot()) {
            dailyTimer_.setSingleShot(false);
            dailyTimer_.start(options_.reportInterval);
        }
        _daily();
    });
}

Analytics::~Analytics()
{
    // An instance made directly has no sink_ and must leave the global one alone.
    if (sink_) analytics::setSink(nullptr);
}

Analytics& Analytics::instance()
{
    // Lives to the end of the process; receives every analytics::event().
    static Analytics* const single = [] {
        auto* created = new Analytics;
        created->sink_ = std::make_unique<Sink>(*created);
        analytics::setSink(created->sink_.get());
        return created;
    }();
    return *single;
}

QString Analytics::filePath() { return QDir(sys::supportDir()).filePath(QStringLiteral("analytics.json")); }

void Analytics::event(const QString& name, const Json& params)
{
    if (!_active()) return;
    Json copy = Json::object();
    if (params.is_object()) {
        for (const auto& [key, value] : params.items())
            copy[key] = value.is_string() ? Json(capped(value.get<std::string>())) : value;
    }
    // Written after the caller's parameters, so these two win over parameters of the same name.
    copy["session_id"] = std::to_string(startTime_);
    copy["engagement_time_msec"] = kEngagementTimeMsec;
    queue_.push_back(Json{{"name", json::toStd(name)}, {"params", std::move(copy)}});
    // A running timer is left alone: with the 30 s default, events at 0 s and 20 s both go out at
    // 30 s, and a steady stream cannot put the flush off.
    if (!flushTimer_.isActive()) flushTimer_.start(options_.flushDelay);
}

QCoro::Task<void> Analytics::_flush()
{
    const lifetime::Guard alive(this);
    flushTimer_.stop();
    if (!_active() || clientId_.isEmpty()) {
        queue_.clear();
        emit flushed();
        co_return;
    }
    const QUrl url = collectUrl(analyticsSettings());
    if (!url.isValid()) {
        // No collector, measurement id or secret configured: nothing is sent.
        queue_.clear();
        emit flushed();
        co_return;
    }
    // Events are moved out before the wait, so one that arrives during a post joins the queue for
    // a later batch and none is taken twice. Switching off meanwhile clears the queue, which ends
    // the loop.
    while (!queue_.empty()) {
        Json batch = Json::array();
        while (!queue_.empty() && int(batch.size()) < kBatchSize) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        co_await _post(url, std::move(batch));
        co_await alive;
    }
    emit flushed();
}

QCoro::Task<void> Analytics::_post(QUrl url, Json batch)
{
    // Copied before the wait, as the messages below need them when the object may already be gone.
    const std::chrono::milliseconds connectTimeout = options_.connectTimeout;
    const std::chrono::milliseconds responseTimeout = options_.responseTimeout;
    const Json body{{"client_id", json::toStd(clientId_)}, {"events", std::move(batch)}};
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> client(net::createHttpClient());
    try {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
        QNetworkReply* reply = client->post(request, QByteArray::fromStdString(json::dump(body)));

        // Connecting and sending have their own limit, then the answer has its own.
        enum class Phase { Sending, Answering, SendTimedOut, AnswerTimedOut } phase = Phase::Sending;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(reply, &QNetworkReply::requestSent, &deadline, [&] {
            // Ignored once the first limit has run out, so the phase keeps saying which limit it
            // was.
            if (phase != Phase::Sending) return;
            phase = Phase::Answering;
            deadline.start(responseTimeout);
        });
        connect(&deadline, &QTimer::timeout, reply, [&] {
            phase = phase == Phase::Sending ? Phase::SendTimedOut : Phase::AnswerTimedOut;
            // Queued: aborting finishes the reply at once, inside this signal.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        // With the defaults, 15 s to get the request out and then 30 s for the answer.
        deadline.start(connectTimeout);
        co_await qCoro(reply).waitForFinished();
        deadline.stop();

        // Checked before the reply's error, because abort() leaves a cancellation error there that
        // would hide the timeout.
        if (phase == Phase::SendTimedOut)
            throw PostError(QStringLiteral("connection timed out after %1 s").arg(connectTimeout.count() / 1000.0));
        if (phase == Phase::AnswerTimedOut)
            throw PostError(QStringLiteral("no answer within %1 s").arg(responseTimeout.count() / 1000.0));
        reply->readAll();
        if (reply->error() != QNetworkReply::NoError) throw PostError(failureText(*reply, url));
    } catch (...) {
        // The batch is dropped, not retried.
        qWarning().noquote() << kPrefix + errorText(std::current_exception());
    }
}

QCoro::Task<void> Analytics::start(SnapshotProvider snapshot)
{
    snapshot_ = std::move(snapshot);
    try {
        const Json saved = files::readJson(filePath(), files::kSettingsReadLimit);
        if (saved.is_object()) {
            const auto enabled = saved.find("enabled");
            // A value of another type counts as absent: the switch keeps its state, while the
            // client id becomes empty and is made anew below.
            if (enabled != saved.end() && enabled->is_boolean()) enabled_ = enabled->get<bool>();
            const auto id = saved.find("clientId");
            clientId_ = id != saved.end() && id->is_string() ? json::toQString(id->get<std::string>()) : QString();
        }
    } catch (...) {
        // No file, an unreadable one or not JSON: the values stay as they are.
    }
    if (clientId_.isEmpty()) {
        // The mask keeps 31 bits, so the number stays within 0 to 2147483647; the start time after
        // the dot makes a clash between two installs less likely.
        const quint32 random = QRandomGenerator::system()->generate() & 0x7FFF'FFFFu;
        clientId_ = QString::number(random) + u'.' + QString::number(startTime_);
        _save();
    }
    _schedule();
    co_return;
}

QCoro::Task<void> Analytics::setEnabled(bool on)
{
    enabled_ = on;
    emit changed();
    if (!on) queue_.clear();
    _save();
    _schedule();
    co_return;
}

// Restarts the cycle from the short first delay, so switching on again brings a report after 30 s
// by default, not after a day. The single-shot setting also tells the timer's handler that this is
// the first report.
void Analytics::_schedule()
{
    dailyTimer_.stop();
    if (!_active()) return;
    dailyTimer_.setSingleShot(true);
    dailyTimer_.start(options_.firstReportDelay);
}

void Analytics::_daily()
{
    event(QStringLiteral("app_active"), Json{{"app_version", json::toStd(version::appVersion())},
                                             {"os", "linux"},
                                             {"system_locale", json::toStd(QLocale::system().name())},
                                             {"auto_check_update", json::toStd(flag(options_.autoCheckUpdate()))}});
    if (!snapshot_) return;
    // app_active is already queued here, so a throwing snapshot costs just the state events not
    // yet queued.
    try {
        for (const auto& [name, params] : snapshot_()) event(name, params);
    } catch (...) {
        qWarning().noquote() << kPrefix + errorText(std::current_exception());
    }
}

void Analytics::_save()
{
    try {
        files::writeWhole(
            filePath(),
            QByteArray::fromStdString(json::dump(Json{{"enabled", enabled_}, {"clientId", json::toStd(clientId_)}})));
    } catch (...) {
        // Keeps working with what it holds; a new client id at the next start.
    }
}

}  // namespace telemetry
