/*
 * Relays JSON-RPC messages from a line-based client to a local HTTP endpoint and writes the
 * answers back. Client lines enter queue_, and a single pump() coroutine drains it, so handle()
 * posts one message and delivers its answer before the next starts. Beside it a GET holds the
 * session's event stream open, whose events go to the same output_. session_ ties the two halves:
 * adoptSession() sets it and opens the stream, and a 404 on either side leads to reinitialize()
 * once an initialize message is stored. After a suspension the coroutines check their lifetime
 * guard before they use a member again.
 */
#include "bridge.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>

#include "core/async.h"
#include "core/lifetime.h"

namespace mcp_bridge {

namespace {

constexpr std::chrono::milliseconds kWakeRetry{250};
constexpr std::chrono::milliseconds kDeleteTimeout{2000};
// Delay before the stream is reopened. It doubles with each failure up to kLastStreamRetry: 1, 2,
// 4, 8, 16, then 30 seconds, as 32 is cut.
constexpr std::chrono::milliseconds kFirstStreamRetry{1000};
constexpr std::chrono::milliseconds kLastStreamRetry{30000};
// An event of the stream longer than this ends the stream.
constexpr qsizetype kMaxEvent = 16 * 1024 * 1024;
// JSON-RPC codes of the answers the bridge makes itself.
constexpr int kParseError = -32700;
constexpr int kServerError = -32000;

// The client follows its own initialize with this; after a replay, which the client does not see,
// reinitialize() has to send it.
const QByteArray kInitialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";

bool initializes(const Json& message)
{
    const auto isInitialize = [](const Json& m) {
        return m.is_object() && m.contains("method") && m["method"] == "initialize";
    };
    if (message.is_array()) return std::any_of(message.begin(), message.end(), isInitialize);
    return isInitialize(message);
}

std::optional<Json> parsed(const QByteArray& text)
{
    try {
        return json::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QByteArray dumped(const Json& value) { return QByteArray::fromStdString(json::dump(value)); }

Json errorEnvelope(const Json& id, int code, const QString& message)
{
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", json::toStd(message)}}}};
}

}  // namespace

Bridge::Bridge(Options options, Output output, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      output_(std::move(output)),
      endpoint_(QStringLiteral("http://127.0.0.1:%1/mcp").arg(options_.port)),
      streamBackoff_(kFirstStreamRetry)
{
    // The endpoint is on this machine: no proxy ever stands between.
    manager_.setProxy(QNetworkProxy::NoProxy);
    streamRetry_.setSingleShot(true);
    connect(&streamRetry_, &QTimer::timeout, this, &Bridge::openStream);
}

Bridge::~Bridge() { closeStream(); }

QNetworkRequest Bridge::request() const
{
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json, text/event-stream");
    if (!options_.token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + options_.token);
    if (!session_.isEmpty()) request.setRawHeader("Mcp-Session-Id", session_);
    return request;
}

void Bridge::take(QByteArray line) { enqueue(Job{std::move(line)}); }

// Bypasses the queue, so this error can overtake the answers to earlier lines. The id is null
// because the message was not parsed.
void Bridge::takeTooLong() { output_(dumped(errorEnvelope(Json(), kParseError, QStringLiteral("Message too large")))); }

// While pump() runs only the flag is set, and pump() calls finish() once the queue is empty;
// finishing here would end the session under a message still in flight.
void Bridge::endOfInput()
{
    inputEnded_ = true;
    if (!pumping_) async::start(finish(), QStringLiteral("mcp bridge: "));
}

// QCoro tasks run at once up to their first suspension, so pumping_ is set before another job can
// arrive. A running pump() finds the new job in its loop.
void Bridge::enqueue(Job job)
{
    queue_.append(std::move(job));
    if (!pumping_) async::start(pump(), QStringLiteral("mcp bridge: "));
}

// One message at a time, in the order the client sent them: an initialize
// must have its session before the next message can name it.
QCoro::Task<void> Bridge::pump()
{
    const lifetime::Guard alive(this);
    pumping_ = true;
    while (!queue_.isEmpty()) {
        QCoro::Task<void> handling = handle(queue_.takeFirst());
        co_await std::move(handling);
        co_await alive;
        emit progressed();
    }
    pumping_ = false;
    if (inputEnded_) {
        QCoro::Task<void> finishing = finish();
        co_await std::move(finishing);
    }
}

// Renews a missing session, posts the message, and on a 404 renews and posts once more. The second
// answer is delivered whatever its status, so a repeated 404 becomes an error for the client
// instead of a loop.
QCoro::Task<void> Bridge::handle(Job job)
{
    const lifetime::Guard alive(this);
    // Queued by onStreamEnded(). A message ahead of this job may have renewed the session already,
    // hence the check.
    if (job.reinitialize) {
        if (session_.isEmpty()) {
            QCoro::Task<bool> again = reinitialize();
            co_await std::move(again);
        }
        co_return;
    }
    const std::optional<Json> message = parsed(job.line);
    if (!message) {
        output_(dumped(errorEnvelope(Json(), kParseError, QStringLiteral("Parse error"))));
        co_return;
    }
    const bool initialize = initializes(*message);
    if (initialize && message->is_object()) initializeMessage_ = job.line;
    if (!initialize && session_.isEmpty() && !initializeMessage_.isEmpty()) {
        QCoro::Task<bool> again = reinitialize();
        co_await std::move(again);
        co_await alive;
    }
    QCoro::Task<Answer> sending = sendWaking(job.line);
    Answer answer = co_await std::move(sending);
    co_await alive;
    if (answer.status == 404 && !initialize && !initializeMessage_.isEmpty()) {
        // The endpoint no longer knows the session: start a new one as the
        // client did, then send the message again.
        QCoro::Task<bool> again = reinitialize();
        const bool renewed = co_await std::move(again);
        co_await alive;
        if (renewed) {
            QCoro::Task<Answer> resending = send(QByteArrayLiteral("POST"), job.line);
            answer = co_await std::move(resending);
            co_await alive;
        }
    }
    if (initialize && answer.status == 200 && !answer.sessionId.isEmpty()) adoptSession(answer.sessionId);
    deliver(answer, *message);
}

// Reduces one HTTP exchange to an Answer. Status 0 means no HTTP response came, and only then are
// error and refused filled; an HTTP error keeps its status and body for the caller.
QCoro::Task<Bridge::Answer> Bridge::send(QByteArray verb, QByteArray body)
{
    const lifetime::Guard alive(this);
    const QNetworkRequest request = this->request();
    QNetworkReply* reply = verb == "DELETE" ? manager_.deleteResource(request) : manager_.post(request, body);
    const std::chrono::milliseconds timeout = verb == "DELETE" ? kDeleteTimeout : std::chrono::milliseconds(-1);
    QCoro::Task<bool> waiting = qCoro(reply).waitForFinished(timeout);
    const bool done = co_await std::move(waiting);
    Answer answer;
    // The manager owns its replies and dies with the bridge, so if the bridge is gone, reply is
    // gone too and must not be touched.
    if (!alive) co_return answer;
    if (!done) reply->abort();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.sessionId = reply->rawHeader("Mcp-Session-Id");
    if (answer.status == 0) {
        answer.error = reply->errorString();
        answer.refused = reply->error() == QNetworkReply::ConnectionRefusedError;
    }
    reply->deleteLater();
    co_return answer;
}

// Sends a message; when nothing listens, wakes the application and sends it
// again until its endpoint answers or the wait is over.
QCoro::Task<Bridge::Answer> Bridge::sendWaking(QByteArray body)
{
    const lifetime::Guard alive(this);
    QCoro::Task<Answer> first = send(QByteArrayLiteral("POST"), body);
    Answer answer = co_await std::move(first);
    co_await alive;
    // Only a refused connection leads to a repeat. One lost midway may already have delivered the
    // message, and sending it again could run it twice.
    if (!answer.refused || !wake()) co_return answer;
    QElapsedTimer waited;
    waited.start();
    while (answer.refused && waited.elapsed() < options_.wakeWait.count()) {
        QCoro::Task<> pause = QCoro::sleepFor(kWakeRetry);
        co_await std::move(pause);
        co_await alive;
        QCoro::Task<Answer> again = send(QByteArrayLiteral("POST"), body);
        answer = co_await std::move(again);
        co_await alive;
    }
    co_return answer;
}

// Starts the application in the background, once in a while at most: a
// start that did not bring the endpoint up is not repeated for every message.
bool Bridge::wake()
{
    if (options_.appProgram.isEmpty() || !QFileInfo(options_.appProgram).isExecutable()) return false;
    // With the default wait of 30 seconds a new start is possible 60 seconds after the last:
    // sendWaking() spends the first 30 retrying, and in the other 30 refused messages fail at
    // once.
    if (lastWake_.isValid() && lastWake_.elapsed() < 2 * options_.wakeWait.count()) return false;
    QProcess process;
    process.setProgram(options_.appProgram);
    process.setWorkingDirectory(QFileInfo(options_.appProgram).absolutePath());
    // Standard output is the client's channel: the application writes elsewhere.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) return false;
    lastWake_.start();
    return true;
}

// Replays the client's stored initialize and reports whether a session came of it. The old id is
// cleared first so that the request names none, and the answer is not written out because the
// client did not ask for it.
QCoro::Task<bool> Bridge::reinitialize()
{
    const lifetime::Guard alive(this);
    session_.clear();
    closeStream();
    QCoro::Task<Answer> initializing = sendWaking(initializeMessage_);
    const Answer answer = co_await std::move(initializing);
    co_await alive;
    if (answer.status != 200 || answer.sessionId.isEmpty()) co_return false;
    adoptSession(answer.sessionId);
    // Sent after adoptSession() so that it carries the new session id. Its outcome is not
    // examined: true stands for the session alone.
    QCoro::Task<Answer> initialized = send(QByteArrayLiteral("POST"), kInitialized);
    co_await std::move(initialized);
    co_return true;
}

QCoro::Task<void> Bridge::finish()
{
    const lifetime::Guard alive(this);
    if (finishing_) co_return;
    // Makes a second call return without emitting finished() again, and keeps openStream() and
    // onStreamEnded() from reviving the stream while the DELETE is awaited.
    finishing_ = true;
    closeStream();
    if (!session_.isEmpty()) {
        QCoro::Task<Answer> ending = send(QByteArrayLiteral("DELETE"), {});
        co_await std::move(ending);
        co_await alive;
        session_.clear();
    }
    emit finished();
}

// Writes one error for each element that has an id. A batch of two requests and one notification
// yields an array of two errors; notifications alone yield no output.
void Bridge::replyWithError(const Json& message, int code, const QString& text)
{
    const auto hasId = [](const Json& m) { return m.is_object() && m.contains("id"); };
    if (!message.is_array()) {
        if (hasId(message)) output_(dumped(errorEnvelope(message["id"], code, text)));
        return;
    }
    Json answers = Json::array();
    for (const Json& element : message) {
        if (hasId(element)) answers.push_back(errorEnvelope(element["id"], code, text));
    }
    if (!answers.empty()) output_(dumped(answers));
}

void Bridge::deliver(const Answer& answer, const Json& message)
{
    if (answer.status == 202) return;
    const std::optional<Json> body = parsed(answer.body);
    if (answer.status == 200) {
        if (body && (body->is_object() || body->is_array()))
            output_(dumped(*body));
        else
            replyWithError(message, kServerError, QStringLiteral("The endpoint's answer is not JSON"));
        return;
    }
    if (answer.status == 0) {
        replyWithError(
            message, kServerError,
            QStringLiteral("Melvanto does not answer on 127.0.0.1:%1: %2").arg(options_.port).arg(answer.error));
        return;
    }
    // The endpoint refused the request: its JSON-RPC error, or its error
    // text, goes to each request of the message under the request's own id.
    int code = kServerError;
    QString text = QStringLiteral("HTTP %1").arg(answer.status);
    if (body && body->is_object()) {
        // Two shapes are understood: an "error" object with a message and perhaps an integer code,
        // and a plain "error" string. With neither, the text stays at the status, such as "HTTP
        // 403".
        const Json& error = body->contains("error") ? (*body)["error"] : Json();
        if (error.is_object() && error.contains("message") && error["message"].is_string()) {
            text = json::toQString(error["message"].get<std::string>());
            if (error.contains("code") && error["code"].is_number_integer()) code = error["code"].get<int>();
        } else if (error.is_string()) {
            text = json::toQString(error.get<std::string>());
        }
    }
    replyWithError(message, code, text);
}

void Bridge::adoptSession(const QByteArray& id)
{
    if (id == session_ && stream_) return;
    session_ = id;
    streamBackoff_ = kFirstStreamRetry;
    openStream();
}

void Bridge::openStream()
{
    closeStream();
    if (session_.isEmpty() || finishing_) return;
    QNetworkRequest request = this->request();
    request.setRawHeader("Accept", "text/event-stream");
    QNetworkReply* reply = manager_.get(request);
    stream_ = reply;
    connect(reply, &QNetworkReply::readyRead, this, &Bridge::onStreamData);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onStreamEnded(reply); });
}

// Drops the stream without scheduling a retry. The reply is disconnected before abort(), because
// abort() emits finished() and would otherwise run onStreamEnded() from in here.
void Bridge::closeStream()
{
    streamRetry_.stop();
    streamBuffer_.clear();
    eventType_.clear();
    eventData_.clear();
    if (QNetworkReply* reply = stream_.data()) {
        stream_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Server-sent events: "event:" and "data:" lines, a blank line ends an
// event, lines starting with ':' are comments (the keep-alives).
void Bridge::onStreamData()
{
    if (!stream_) return;
    const int status = stream_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) return;  // the answer's end decides
    streamBackoff_ = kFirstStreamRetry;
    streamBuffer_ += stream_->readAll();
    qsizetype end;
    // Only whole lines are consumed. A partial one stays in streamBuffer_ until its newline
    // arrives, so an event split over several reads comes out in one piece.
    while ((end = streamBuffer_.indexOf('\n')) >= 0) {
        QByteArray line = streamBuffer_.left(end);
        streamBuffer_.remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) {
            // Unnamed events count as "message"; other types, and data that is not JSON, are
            // dropped.
            if (!eventData_.isEmpty() && (eventType_.isEmpty() || eventType_ == "message")) {
                if (const std::optional<Json> event = parsed(eventData_)) output_(dumped(*event));
            }
            eventType_.clear();
            eventData_.clear();
            continue;
        }
        if (line.startsWith(':')) continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArray field = colon < 0 ? line : line.left(colon);
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (value.startsWith(' ')) value.remove(0, 1);
        if (field == "event") {
            eventType_ = value;
        } else if (field == "data") {
            if (!eventData_.isEmpty()) eventData_ += '\n';
            eventData_ += value;
        }
    }
    // Measured after the whole lines are taken out, so an unfinished line and an unfinished event
    // count together. The partial event is lost with the stream.
    if (streamBuffer_.size() + eventData_.size() > kMaxEvent) {
        closeStream();
        streamRetry_.start(streamBackoff_);
    }
}

void Bridge::onStreamEnded(QNetworkReply* reply)
{
    reply->deleteLater();
    if (reply != stream_.data()) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    stream_ = nullptr;
    streamBuffer_.clear();
    if (session_.isEmpty() || finishing_) return;
    if (status == 404) {
        // The application restarted: a new session brings the stream back.
        session_.clear();
        // The renewal goes through the queue so that it cannot overlap with a handle() call that
        // may be renewing the session itself.
        if (!initializeMessage_.isEmpty()) enqueue(Job{{}, true});
        return;
    }
    streamRetry_.start(streamBackoff_);
    streamBackoff_ = std::min(streamBackoff_ * 2, kLastStreamRetry);
}

}  // namespace mcp_bridge
