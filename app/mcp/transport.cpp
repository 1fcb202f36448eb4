/*
 * Answers the endpoint's HTTP requests by turning them into JSON-RPC work on sessions. screenHead
 * judges a request by its head alone and gives either a finished response or nothing, which lets
 * the request go on. handleHttp then starts a coroutine by method: a POST parses its body, picks a
 * session and dispatches its messages, a GET feeds an event stream of a known session, and a
 * DELETE closes one. The client can leave during a wait, so the coroutines hold the connection
 * through a QPointer, and sessions are held by shared pointers so that one taken off the list
 * lives until its work ends.
 */
#include <QStringDecoder>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "core/async.h"
#include "core/future_result.h"
#include "core/lifetime.h"
#include "core/step_probe.h"
#include "mcp/http_listener.h"
#include "mcp/json_rpc.h"
#include "mcp/mcp_server.h"
#include "mcp/session.h"

// The HTTP side of the endpoint: routing, POST bodies of JSON-RPC messages,
// GET event streams and DELETE. Nothing of a request is logged: headers and
// bodies may carry the token.

namespace {

using mcp::http::Connection;
using mcp::http::Request;
using mcp::http::Response;

constexpr char kProtocolVersion[] = "2025-03-26";
// Deeper JSON than any MCP message needs; refused before it is parsed, since
// writing a deeply nested id back would recurse that deep.
constexpr int kMaxJsonDepth = 256;

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

// The body must already be JSON text. The content type is put ahead of the caller's headers, so
// callers pass only the extra ones.
Response rawJsonResponse(int status, QByteArray body, mcp::http::Headers headers = {})
{
    Response response;
    response.status = status;
    response.headers = std::move(headers);
    response.headers.prepend({"Content-Type", kJsonType});
    response.body = std::move(body);
    return response;
}

Response jsonResponse(int status, const Json& body, mcp::http::Headers headers = {})
{
    return rawJsonResponse(status, QByteArray::fromStdString(json::dump(body)), std::move(headers));
}

Response emptyResponse(int status, mcp::http::Headers headers = {})
{
    Response response;
    response.status = status;
    response.headers = std::move(headers);
    return response;
}

// The id is null because these errors concern the HTTP exchange or the body as a whole, where no
// single request id applies.
Response rpcError(int status, int code, const QString& message)
{
    return jsonResponse(status, mcp::jsonRpcError(Json(), code, message));
}

Response rpcError(int status, int code, const char* message)
{
    return rpcError(status, code, QString::fromLatin1(message));
}

bool isLocalOrigin(const QByteArray& origin)
{
    if (origin == "null") return false;
    const QUrl url(QString::fromUtf8(origin), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

// The name a client used to reach this endpoint: a page that a rebound DNS
// name led here sends that name, which is refused.
bool isOwnHost(const QByteArray& host, quint16 port)
{
    // The port is part of the match and letter case is not: with port 8080, "LOCALHOST:8080"
    // passes, while a bare "localhost" or "[::1]:8080" does not.
    const QByteArray lower = host.toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    return lower == "127.0.0.1" + suffix || lower == "localhost" + suffix;
}

// One initialize anywhere in a batch counts for the whole batch, since handlePost settles on a
// single session before it dispatches the first element.
bool initializes(const Json& message)
{
    const auto isInitialize = [](const Json& m) {
        return m.is_object() && m.contains("method") && m["method"] == "initialize";
    };
    if (message.is_array()) return std::any_of(message.begin(), message.end(), isInitialize);
    return isInitialize(message);
}

// After a wait the client may be gone. The QPointer is then null and the response is dropped.
void send(const QPointer<Connection>& connection, const Response& response)
{
    if (connection) connection->respond(response);
}

QByteArray dumped(const Json& value) { return QByteArray::fromStdString(json::dump(value)); }

// Bodies from this size on are read aside: a body of megabytes (a client's
// track title of a million characters) would hold the main loop as long as
// its check and parse take.
constexpr qsizetype kReadAsideFrom = 256 * 1024;

// A request body read as a JSON-RPC message, or why it cannot be.
struct ReadBody {
    // Meaningful only when notUtf8 is false and error is empty; otherwise it keeps its default
    // value.
    Json message;
    bool notUtf8 = false;
    QString error;  // of a body that is UTF-8 but no JSON
};

// May run on a pool thread, so it works on its argument alone and returns bad input as a result
// instead of throwing.
ReadBody readBody(const QByteArray& body)
{
    probe::step("mcp: read body");
    // The decoded text is thrown away; only the error flag matters. Stateless makes a sequence cut
    // off at the end of the body an error, where the decoder would otherwise wait for more bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)decoder.decode(body);
    ReadBody read;
    if (decoder.hasError()) {
        read.notUtf8 = true;
        return read;
    }
    try {
        // Throwing here lands in the catch below, so too deep a body and a malformed one are
        // reported the same way.
        if (!json::nestingWithin(body, kMaxJsonDepth)) throw std::runtime_error("nesting too deep");
        read.message = json::parse(body);
    } catch (const std::exception& e) {
        read.error = QStringLiteral("Invalid JSON: ") + QString::fromUtf8(e.what());
    }
    return read;
}

}  // namespace

// The XOR of the two lengths seeds the result, so a text that merely begins with the expected one
// fails. Expected "Bearer ab" (9 bytes) against "Bearer abc" (10 bytes) starts at 9 ^ 10 = 3 and
// stays nonzero although the first nine bytes agree. Missing received bytes are read as 0, which
// keeps the loop inside the shorter text.
bool McpServer::tokenMatches(const QByteArray& authorization) const
{
    const QByteArray expected = "Bearer " + config_.token.toUtf8();
    // Constant time in the received text: every byte of the expected one is compared.
    quint64 difference = quint64(expected.size()) ^ quint64(authorization.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char received = i < authorization.size() ? authorization.at(i) : char(0);
        difference |= quint8(expected.at(i) ^ received);
    }
    return difference == 0;
}

// Everything but the work of a request is decided on its head: a request
// that is refused here never has its body read.
std::optional<Response> McpServer::screenHead(const Request& head) const
{
    // A missing or empty Origin passes, as programs other than browsers commonly send none.
    // Several Origin headers are refused even if each is local.
    const QList<QByteArray> origins = head.headerValues("origin");
    if (origins.size() > 1 || (origins.size() == 1 && !origins.first().isEmpty() && !isLocalOrigin(origins.first()))) {
        return jsonResponse(
            403,
            Json{{"error", json::toStd(QStringLiteral("Forbidden origin: ") + QString::fromUtf8(origins.join(", ")))}});
    }
    // Exactly one Host is required, so the value compared below is the only one the request
    // carries.
    if (head.headerCount("host") != 1) return emptyResponse(400);
    if (!listener_ || !isOwnHost(head.header("host"), listener_->port())) {
        return jsonResponse(
            403,
            Json{{"error", json::toStd(QStringLiteral("Forbidden host: ") + QString::fromUtf8(head.header("host")))}});
    }
    // Stands before the token check, so a health probe needs no token, but after the origin and
    // host checks, which still bind it.
    if (head.path == "/health" && head.method == "GET")
        return jsonResponse(200, Json{{"ok", true}, {"app", "melvanto"}, {"protocolVersion", kProtocolVersion}});
    if (head.path != "/mcp" && head.path != "/") return emptyResponse(404);
    if (config_.requireAuth && !config_.token.isEmpty() && !tokenMatches(head.header("authorization"))) {
        return jsonResponse(401, Json{{"error", "Unauthorized: invalid Bearer token"}},
                            {{"WWW-Authenticate", "Bearer"}});
    }
    if (head.method != "POST" && head.method != "GET" && head.method != "DELETE")
        return emptyResponse(405, {{"Allow", "GET, POST, DELETE"}});
    return std::nullopt;
}

// Expects a request that screenHead let through: whatever is neither POST nor GET is handled as
// DELETE. The handlers take the request by value because they outlive this call.
void McpServer::handleHttp(Connection* connection, const Request& request)
{
    const QPointer<Connection> guarded(connection);
    if (request.method == "POST")
        async::start(handlePost(guarded, request), QStringLiteral("mcp: "));
    else if (request.method == "GET")
        async::start(handleSse(guarded, request), QStringLiteral("mcp: "));
    else
        async::start(handleDelete(guarded, request), QStringLiteral("mcp: "));
}

// The checks run from cheap to costly, and none of the refusals before sessionFor creates a
// session. Messages are dispatched one at a time; one that yields no answer adds nothing to the
// response, and if none yields any the status is 202 with an empty body.
QCoro::Task<void> McpServer::handlePost(QPointer<Connection> connection, Request request)
{
    // Parameters are ignored, so "Application/JSON; charset=utf-8" is accepted.
    const QByteArray mediaType = request.header("content-type").split(';').first().trimmed().toLower();
    if (mediaType != "application/json") {
        send(connection, rpcError(415, mcp::kInvalidRequest, "Content-Type must be application/json"));
        co_return;
    }
    const lifetime::Guard alive(this);
    ReadBody read;
    // A body of 262143 bytes is read in place; from 262144 on it goes to a pool thread, and the
    // guard is awaited before members are used again.
    if (request.body.size() < kReadAsideFrom) {
        read = readBody(request.body);
    } else {
        read = co_await async::takeResult(QtConcurrent::run(readBody, request.body));
        co_await alive;
    }
    if (read.notUtf8) {
        send(connection, rpcError(400, mcp::kParseError, "Request body is not valid UTF-8"));
        co_return;
    }
    if (!read.error.isEmpty()) {
        send(connection, jsonResponse(400, mcp::jsonRpcError(Json(), mcp::kParseError, read.error)));
        co_return;
    }
    Json message = std::move(read.message);

    if (message.is_array() && qsizetype(message.size()) > options_.maxBatchLength) {
        send(connection, rpcError(400, mcp::kInvalidRequest,
                                  QStringLiteral("Batch too large: at most %1 messages").arg(options_.maxBatchLength)));
        co_return;
    }

    const bool initialize = initializes(message);
    // Room matters only when a session would be added: an initialize that names a live session
    // reuses it, even at the limit. No wait lies between this check and sessionFor, so the room
    // found here is still there when the session is registered.
    if (initialize && !session(QString::fromUtf8(request.header("mcp-session-id"))) && !roomForSession()) {
        send(connection, rpcError(503, mcp::kServerError, "Too many sessions"));
        co_return;
    }
    const std::shared_ptr<McpSession> session = sessionFor(request, initialize);
    if (!session) {
        send(connection, rpcError(404, mcp::kInvalidRequest, "Session not found"));
        co_return;
    }
    mcp::http::Headers headers;
    // A transient session is not registered, so this lookup misses and its id is not sent to the
    // client. The this-> is needed because the local variable hides the method.
    if (this->session(session->id)) headers.append({"Mcp-Session-Id", session->id.toLatin1()});

    const qsizetype maxAnswer = options_.maxAnswerBytes;
    const QString tooLarge = mcp::answerTooLargeText(maxAnswer);
    if (message.is_array()) {
        if (message.empty()) {
            send(connection, rpcError(400, mcp::kInvalidRequest, "Empty batch"));
            co_return;
        }
        // Answers are kept as text, so their size is known as they come;
        // once they would pass the bound, the rest of the batch is not run.
        QByteArrayList answers;
        // Starts with the two brackets, and each answer adds its length plus one for a comma,
        // which counts one comma too many. Answers of 10, 20 and 30 bytes give 2 + 11 + 21 + 31 =
        // 65 for a text of 64.
        qsizetype size = 2;
        bool full = false;
        for (Json& element : message) {
            QByteArray text;
            if (!element.is_object()) {
                text = dumped(mcp::jsonRpcError(Json(), mcp::kInvalidRequest, QStringLiteral("Invalid request")));
            } else if (full) {
                // Without an id the element is a notification, which gets no answer, so past the
                // bound it is neither run nor reported.
                if (!element.contains("id")) continue;
                text = dumped(mcp::jsonRpcError(element["id"], mcp::kInternalError, tooLarge));
            } else {
                // The element is moved away here, so the id for a later error has to come from the
                // answer. Waiting for each one keeps the answers in the batch's order.
                std::optional<Json> answer = co_await dispatch(std::move(element), session);
                co_await alive;
                if (!answer) continue;
                text = dumped(*answer);
                // The message has already run; only its answer is replaced by an error. Later
                // elements are not run.
                if (size + text.size() + 1 > maxAnswer) {
                    full = true;
                    text = dumped(mcp::jsonRpcError((*answer)["id"], mcp::kInternalError, tooLarge));
                }
            }
            size += text.size() + 1;
            answers.append(std::move(text));
        }
        send(connection, answers.isEmpty() ? emptyResponse(202, headers)
                                           : rawJsonResponse(200, '[' + answers.join(',') + ']', headers));
        co_return;
    }
    if (message.is_object()) {
        std::optional<Json> answer = co_await dispatch(std::move(message), session);
        co_await alive;
        if (!answer) {
            send(connection, emptyResponse(202, headers));
            co_return;
        }
        QByteArray text = dumped(*answer);
        if (text.size() > maxAnswer) text = dumped(mcp::jsonRpcError((*answer)["id"], mcp::kInternalError, tooLarge));
        send(connection, rawJsonResponse(200, std::move(text), headers));
        co_return;
    }
    send(connection, rpcError(400, mcp::kInvalidRequest, "Expected JSON object"));
}

// A known id returns its session with lastSeen renewed. An unknown id gives null unless the
// request initializes, in which case a new session is registered under a new registration. Without
// an id, a request that does not initialize gets a session that lives only while the caller holds
// it.
std::shared_ptr<McpSession> McpServer::sessionFor(const Request& request, bool initialize)
{
    const QString id = QString::fromUtf8(request.header("mcp-session-id"));
    if (!id.isEmpty()) {
        if (auto known = session(id)) {
            known->lastSeen = now();
            return known;
        }
        if (!initialize) return nullptr;
    }
    if (initialize) return registerSession();
    auto transient = std::make_shared<McpSession>(McpSession::newId(), options_.writeTimeout);
    transient->lastSeen = now();
    return transient;
}

// Needs an existing session, unlike a POST: a missing id gives 400 and an unknown one 404.
QCoro::Task<void> McpServer::handleSse(QPointer<Connection> connection, Request request)
{
    const QString id = QString::fromUtf8(request.header("mcp-session-id"));
    const std::shared_ptr<McpSession> found = id.isEmpty() ? nullptr : session(id);
    if (!found) {
        send(connection, id.isEmpty() ? emptyResponse(400) : rpcError(404, mcp::kInvalidRequest, "Session not found"));
        co_return;
    }
    found->lastSeen = now();
    if (!connection) co_return;
    // At the limit the oldest stream gives way instead of the new one being refused.
    if (found->streamCount() >= options_.maxStreamsPerSession) found->detachSse(found->oldestStream());
    Response head;
    head.headers = {{"Content-Type", "text/event-stream; charset=utf-8"},
                    {"Cache-Control", "no-cache"},
                    {"Mcp-Session-Id", found->id.toLatin1()}};
    const std::shared_ptr<McpEventStream> stream = connection->beginStream(head);
    if (!stream) co_return;
    // Sent before the stream joins the session: a client that does not take this frame within the
    // write timeout is closed at once and never reaches serveSse.
    stream->write(McpSession::kConnectedFrame);
    if (!co_await stream->flush(options_.writeTimeout)) {
        co_await stream->close(std::chrono::milliseconds(0));
        co_return;
    }
    const lifetime::Guard alive(this);
    // The session is shared and could outlive the server, so the callback carries its own copy of
    // the guard and tests it first.
    const std::function<void()> onChanged = [alive, this] {
        if (alive) changed();
    };
    co_await found->serveSse(stream, onChanged);
    co_await alive;
    changed();
}

// Answers 200 whether or not the id names a live session, so repeating a DELETE gives the same
// result.
QCoro::Task<void> McpServer::handleDelete(QPointer<Connection> connection, Request request)
{
    if (request.hasHeader("mcp-session-id")) {
        const QString id = QString::fromUtf8(request.header("mcp-session-id"));
        if (const std::shared_ptr<McpSession> found = session(id)) {
            // Taken off the list before the wait, so requests arriving while it closes no longer
            // find it; the local pointer keeps it alive until then.
            sessions_.removeOne(found);
            const lifetime::Guard alive(this);
            co_await found->close();
            co_await alive;
        }
        changed();
    }
    send(connection, emptyResponse(200));
}
