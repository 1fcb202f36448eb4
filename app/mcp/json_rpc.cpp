/*
 * Builds JSON-RPC envelopes and tool results as Json values, along with the texts of the two
 * exceptions. Results and errors carry the caller's id, while the notification has none, which in
 * JSON-RPC means that no reply is expected. toolResult() makes a bare result without an envelope.
 */
#include "mcp/json_rpc.h"

QString JsonRpcException::text() const { return QStringLiteral("JsonRpcException(%1): ").arg(code_) + message_; }

QString AnswerTooLarge::text() const { return mcp::answerTooLargeText(bound_); }

namespace mcp {

QString answerTooLargeText(qsizetype bound) { return QStringLiteral("Response too large: over %1 bytes").arg(bound); }

Json jsonRpcResult(const Json& id, Json result)
{
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["id"] = id;
    envelope["result"] = std::move(result);
    return envelope;
}

Json jsonRpcError(const Json& id, int code, const QString& message)
{
    Json error = Json::object();
    error["code"] = code;
    error["message"] = json::toStd(message);
    Json envelope = Json::object();
    envelope["jsonrpc"] = "2.0";
    envelope["id"] = id;
    envelope["error"] = std::move(error);
    return envelope;
}

Json jsonRpcNotification()
{
    Json notification = Json::object();
    notification["jsonrpc"] = "2.0";
    notification["method"] = "notifications/tools/list_changed";
    return notification;
}

Json toolResult(const Json& value, bool isError)
{
    Json item = Json::object();
    item["type"] = "text";
    // A string is taken without added quotes, while the number 5 is dumped as the text 5;
    // get<std::string>() on a non-string would throw.
    item["text"] = value.is_string() ? value.get<std::string>() : json::dump(value);
    Json result = Json::object();
    result["content"] = Json::array({std::move(item)});
    if (isError) result["isError"] = true;
    return result;
}

}  // namespace mcp
