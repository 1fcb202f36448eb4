#pragma once

#include <QString>

#include "core/errors.h"
#include "core/json.h"

// JSON-RPC 2.0 envelopes of the MCP endpoint. Every answer is built with the
// JSON library, so client text (an id, a method name) cannot change its shape.

namespace mcp {

enum JsonRpcCode {
    kParseError = -32700,
    kInvalidRequest = -32600,
    kMethodNotFound = -32601,
    kInvalidParams = -32602,
    kInternalError = -32603,
    // The first of the codes JSON-RPC leaves to servers: the endpoint is busy.
    kServerError = -32000,
};

}  // namespace mcp

// Raised while handling a request; becomes an error envelope with exactly this
// code and message.
class JsonRpcException : public AppError {
public:
    JsonRpcException(int code, QString message) : code_(code), message_(std::move(message)) {}
    int code() const { return code_; }
    const QString& message() const { return message_; }
    // "JsonRpcException(<code>): <message>".
    QString text() const override;

private:
    int code_;
    QString message_;
};

// A tool that stopped building its value because the answer would pass its
// bound.
class AnswerTooLarge : public AppError {
public:
    explicit AnswerTooLarge(qsizetype bound) : bound_(bound) {}
    QString text() const override;

private:
    qsizetype bound_;
};

namespace mcp {

// The most one POST answer may hold, in bytes, unless the server is told otherwise.
inline constexpr qsizetype kMaxAnswerBytes = 8 * 1024 * 1024;
// The error text of an answer over that bound.
QString answerTooLargeText(qsizetype bound);

// {"jsonrpc": "2.0", "id": id, "result": result}; the id is echoed as received.
Json jsonRpcResult(const Json& id, Json result);
// {"jsonrpc": "2.0", "id": id, "error": {"code": code, "message": message}}.
Json jsonRpcError(const Json& id, int code, const QString& message);
// The one notification the server sends: the tool list changed.
Json jsonRpcNotification();
// {"content": [{"type": "text", "text": ...}]}, plus "isError": true for a
// failure. A text value is carried as it is, anything else as compact JSON.
Json toolResult(const Json& value, bool isError = false);

}  // namespace mcp
