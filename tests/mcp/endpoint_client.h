#pragma once

// What the endpoint tests use to talk HTTP to a real server on 127.0.0.1: one
// request over a fresh connection, a running server over the MCP fixture, an
// open event stream.

#include <QMap>
#include <QTcpSocket>
#include <QTest>

#include "l10n/l10n.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"

struct HttpAnswer {
    int status = 0;
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Reads the answers at the start of bytes: status, headers and the body by
// Content-Length (up to the end of bytes when there is none).
inline QList<HttpAnswer> parseAnswers(QByteArray bytes)
{
    QList<HttpAnswer> answers;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) return answers;
        HttpAnswer answer;
        const QList<QByteArray> lines = bytes.left(end).split('\n');
        answer.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            answer.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        bytes.remove(0, end + 4);
        const qsizetype length =
            answer.headers.contains("content-length") ? answer.headers.value("content-length").toLongLong() : -1;
        if (length < 0 || length > bytes.size()) {
            answer.body = bytes;
            answers.append(answer);
            return answers;
        }
        answer.body = bytes.left(length);
        bytes.remove(0, length);
        answers.append(answer);
    }
}

// The Host header a client of the endpoint on that port sends.
inline QByteArray hostOf(quint16 port) { return "127.0.0.1:" + QByteArray::number(port); }

// Sends one request over a fresh connection and reads the whole answer. A
// "Host" among headers replaces the usual one; an empty value leaves it out.
inline HttpAnswer exchange(quint16 port, const QByteArray& method, const QByteArray& path, HeaderList headers = {},
                           const QByteArray& body = {})
{
    // The server runs on this thread: wait with the event loop turning.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000)) return {};
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nConnection: close\r\n";
    const bool ownHost =
        std::any_of(headers.cbegin(), headers.cend(), [](const auto& h) { return h.first.toLower() == "host"; });
    if (!ownHost) request += "Host: " + hostOf(port) + "\r\n";
    for (const auto& [name, value] : headers) {
        if (name.toLower() == "host" && value.isEmpty()) continue;
        request += name + ": " + value + "\r\n";
    }
    if (!body.isEmpty() || method == "POST") request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    socket.write(request);
    QByteArray all;
    // A reply that never ends shows up as the missing parts the caller checks.
    (void)QTest::qWaitFor(
        [&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    all += socket.readAll();
    return parseAnswers(all).value(0);
}

inline const HeaderList kJson{{"Content-Type", "application/json"}};

inline QByteArray initializeBody()
{
    return R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})";
}

// A server listening on a free port over a state with only the local source.
class Running {
public:
    explicit Running(McpConfig config = {}, McpServerOptions options = {}) : f(std::move(options))
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        config.enabled = true;
        config.port = freeLoopbackPort();
        waitTask(f.server->applyConfig(config));
    }
    quint16 port() const { return f.server->port(); }
    HttpAnswer post(const QByteArray& body, HeaderList headers = kJson)
    {
        return exchange(port(), "POST", "/mcp", headers, body);
    }
    QByteArray initialize(HeaderList headers = kJson)
    {
        const HttpAnswer answer = post(initializeBody(), headers);
        return answer.headers.value("mcp-session-id");
    }
    McpFixture f;
};

// An open event stream of a session.
class EventStream {
public:
    EventStream(quint16 port, const QByteArray& session, const QByteArray& extraHeaders = {})
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.write("GET /mcp HTTP/1.1\r\nHost: " + hostOf(port) +
                     "\r\nAccept: text/event-stream\r\nMcp-Session-Id: " + session + "\r\n" + extraHeaders + "\r\n");
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }
    bool waitFor(const QByteArray& text)
    {
        return QTest::qWaitFor([&] { return received.contains(text); }, 5000);
    }
    QTcpSocket socket;
    QByteArray received;
};
