/*
 * Speaks JSON-RPC to an MCP endpoint on this machine, one blocking HTTP POST per message.
 * initialize() must succeed first: it stores the session id that post() then adds to each later
 * message. callTool() builds on request(), which builds on post(), and each layer turns its own
 * kind of failure into an empty result with the details left in the shared error text.
 */
#include "journeys/journey_mcp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUrl>
#include <memory>

namespace journey {

namespace {

constexpr int kMcpAnswerWaitMs = 20000;

// The JSON-RPC message of an answer: the body itself, or the data of the
// first event of an event stream.
std::optional<Json> mcpMessageOf(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray text = body;
    if (contentType.startsWith("text/event-stream")) {
        text.clear();
        // Only the first data line is taken, so the message has to fit on one line.
        for (const QByteArray& line : body.split('\n')) {
            if (line.startsWith("data:")) {
                // Skips the five characters of "data:"; trimming drops the space after it and a
                // carriage return at the end.
                text = line.mid(5).trimmed();
                break;
            }
        }
    }
    // With exceptions turned off, bad JSON comes back as a discarded value and becomes an empty
    // result.
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

}  // namespace

McpHttpClient::McpHttpClient(quint16 port, QString token) : port_(port), token_(std::move(token)) {}

McpHttpClient::McpAnswer McpHttpClient::post(const Json& message)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port_)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json, text/event-stream");
    if (!session_.isEmpty()) request.setRawHeader("Mcp-Session-Id", session_);
    if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    // Declared after `network` so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it as well.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(message.dump())));
    McpAnswer answer;
    // The server runs on this thread: the wait turns the event loop.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kMcpAnswerWaitMs)) {
        error_ = QStringLiteral("no answer");
        // Status is still 0 here, which callers treat as a failure.
        return answer;
    }
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.session = reply->rawHeader("Mcp-Session-Id");
    const QByteArray body = reply->readAll();
    answer.message = mcpMessageOf(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // Written for any status but 200, a 202 included, and not cleared on success: read lastError()
    // only after a call has failed.
    if (answer.status != 200) error_ = QStringLiteral("HTTP %1: %2").arg(answer.status).arg(QString::fromUtf8(body));
    return answer;
}

bool McpHttpClient::initialize()
{
    const McpAnswer answer = post(Json{{"jsonrpc", "2.0"},
                                       {"id", nextId_++},
                                       {"method", "initialize"},
                                       {"params",
                                        {{"protocolVersion", "2025-03-26"},
                                         {"capabilities", Json::object()},
                                         {"clientInfo", {{"name", "journey"}, {"version", "1"}}}}}});
    if (answer.status != 200 || answer.session.isEmpty()) return false;
    // Has to be stored before the next post, so that the notification already carries the session
    // header.
    session_ = answer.session;
    // A notification has no id and gets no result, so any 2xx status will do, not just 200.
    const McpAnswer initialized = post(Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    return initialized.status >= 200 && initialized.status < 300;
}

std::optional<Json> McpHttpClient::request(const QString& method, const Json& params)
{
    const McpAnswer answer =
        post(Json{{"jsonrpc", "2.0"}, {"id", nextId_++}, {"method", method.toStdString()}, {"params", params}});
    if (answer.status != 200 || !answer.message || !answer.message->contains("result")) {
        // A refused request keeps its status in the error.
        if (answer.status == 200 && answer.message) error_ = QString::fromStdString(answer.message->dump());
        return std::nullopt;
    }
    return answer.message->at("result");
}

std::optional<Json> McpHttpClient::callTool(const QString& name, const Json& arguments)
{
    const std::optional<Json> result =
        request(QStringLiteral("tools/call"), Json{{"name", name.toStdString()}, {"arguments", arguments}});
    if (!result) return std::nullopt;
    // A tool's own failure arrives as a normal JSON-RPC result with this flag set, so request()
    // lets it through.
    if (result->value("isError", false)) {
        error_ = QString::fromStdString(result->dump());
        return std::nullopt;
    }
    const Json content = result->value("content", Json::array());
    // A call that succeeded without text gives a null Json, which differs from the empty optional
    // of a failed one.
    if (content.empty() || !content.front().contains("text")) return Json();
    const std::string text = content.front().at("text").get<std::string>();
    Json parsed = Json::parse(text, nullptr, false);
    // The text {"n":1} comes back as an object, while a plain word, not being JSON, comes back as
    // a string.
    return parsed.is_discarded() ? Json(text) : parsed;
}

}  // namespace journey
