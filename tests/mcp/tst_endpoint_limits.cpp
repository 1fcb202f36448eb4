#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "endpoint_client.h"
#include "support/json_text.h"

// The endpoint under abuse: pipelined floods on one connection, more
// connections than it keeps, clients that never finish a request, bodies it
// must not read, batches and answers beyond its bounds. The server is real
// and listens on an ephemeral port of 127.0.0.1.

using namespace std::chrono_literals;

namespace {

constexpr char kToken[] = "tok3n";

// A raw connection that counts the answers coming back as they arrive.
class Pipeline {
public:
    explicit Pipeline(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { take(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected()
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    // Waits until count answers came or the connection closed.
    // The event loop waits for the sockets, not a fixed sleep per turn: a
    // flood takes thousands of turns.
    void waitForAnswers(int count, int timeoutMs = 240000)
    {
        QEventLoop loop;
        const auto check = [&] {
            take();
            if (answers >= count || socket.state() == QAbstractSocket::UnconnectedState) loop.quit();
        };
        const QMetaObject::Connection onRead = QObject::connect(&socket, &QTcpSocket::readyRead, &loop, check);
        const QMetaObject::Connection onClose = QObject::connect(&socket, &QTcpSocket::disconnected, &loop, check);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &loop, check);
        loop.exec();
        QObject::disconnect(onRead);
        QObject::disconnect(onClose);
        take();
    }

    QTcpSocket socket;
    int answers = 0;
    QMap<int, int> statuses;  // status -> how many

private:
    // Each answer is a head with Content-Length and its body.
    void take()
    {
        buffer_ += socket.readAll();
        qsizetype at = 0;
        for (;;) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n", at);
            if (end < 0) break;
            const qsizetype lengthAt = buffer_.indexOf("Content-Length: ", at);
            if (lengthAt < 0 || lengthAt > end) break;
            const qsizetype lengthEnd = buffer_.indexOf("\r\n", lengthAt);
            const qsizetype length = buffer_.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toLongLong();
            if (buffer_.size() < end + 4 + length) break;
            const int status = buffer_.mid(at + 9, 3).toInt();
            statuses[status] += 1;
            ++answers;
            at = end + 4 + length;
        }
        buffer_.remove(0, at);
    }
    QByteArray buffer_;
};

QByteArray repeated(const QByteArray& request, int count)
{
    QByteArray all;
    all.reserve(request.size() * count);
    for (int i = 0; i < count; ++i) all += request;
    return all;
}

McpConfig withToken()
{
    McpConfig config;
    config.requireAuth = true;
    config.token = QString::fromLatin1(kToken);
    return config;
}

QByteArray pingRequest(quint16 port, const QByteArray& token)
{
    QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    QByteArray request = "POST /mcp HTTP/1.1\r\nHost: " + hostOf(port) + "\r\nContent-Type: application/json\r\n";
    if (!token.isEmpty()) request += "Authorization: Bearer " + token + "\r\n";
    return request + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

HeaderList authorised() { return kJson + HeaderList{{"Authorization", QByteArray("Bearer ") + kToken}}; }

// True once the server closed the socket (or reset it).
bool closedByServer(QTcpSocket& socket, int timeoutMs = 10000)
{
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

}  // namespace

class TestMcpEndpointLimits : public QObject {
    Q_OBJECT

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // Answers are never nested inside answers: a flood of pipelined requests
    // on one connection is answered one after another from the event loop.
    // A request refused on its head with a body announced ends the
    // connection, since its body is never read.
    void pipelinedRequestsAreAllAnswered_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answered");
        constexpr int kCount = 100000;
        QTest::newRow("health, answered on the head") << QByteArray("health") << 200 << kCount;
        QTest::newRow("ping, dispatched") << QByteArray("ping") << 200 << kCount;
        QTest::newRow("without the token, refused on the head") << QByteArray("refused") << 401 << kCount;
        QTest::newRow("without the token, with a body") << QByteArray("refused body") << 401 << 1;
    }
    void pipelinedRequestsAreAllAnswered()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, status);
        QFETCH(int, answered);
        constexpr int kCount = 100000;
        Running r(withToken());
        const QByteArray host = "Host: " + hostOf(r.port()) + "\r\n";
        QByteArray request;
        if (kind == "health")
            request = "GET /health HTTP/1.1\r\n" + host + "\r\n";
        else if (kind == "refused")
            request = "GET /mcp HTTP/1.1\r\n" + host + "Accept: text/event-stream\r\n\r\n";
        else
            request = pingRequest(r.port(), kind == "ping" ? QByteArray(kToken) : QByteArray());
        Pipeline pipeline(r.port());
        QVERIFY(pipeline.connected());
        pipeline.socket.write(repeated(request, kCount));
        pipeline.waitForAnswers(kCount);
        QCOMPARE(pipeline.answers, answered);
        QCOMPARE(pipeline.statuses.value(status), answered);
        if (answered == kCount)
            QCOMPARE(pipeline.socket.state(), QAbstractSocket::ConnectedState);
        else
            QVERIFY(closedByServer(pipeline.socket));
        QCOMPARE(exchange(r.port(), "GET", "/health").status, 200);
    }

    // A client that sends and never reads gets no more answers queued than
    // the bound: the server stops taking its requests, so its own sends stall.
    void aClientThatDoesNotReadIsHeldBack()
    {
        Running r;
        Pipeline pipeline(r.port());
        pipeline.socket.setReadBufferSize(1);
        pipeline.socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        QVERIFY(pipeline.connected());
        constexpr int kCount = 300000;
        pipeline.socket.write(repeated("GET /health HTTP/1.1\r\nHost: " + hostOf(r.port()) + "\r\n\r\n", kCount));
        // Until the sends stop moving.
        qint64 unsent = -1;
        for (int still = 0; still < 5;) {
            QTest::qWait(200);
            const qint64 now = pipeline.socket.bytesToWrite();
            still = now == unsent ? still + 1 : 0;
            unsent = now;
        }
        QVERIFY2(unsent > 0, "the server took every request of a client that reads nothing");
        QCOMPARE(exchange(r.port(), "GET", "/health").status, 200);  // others are served meanwhile

        pipeline.socket.setReadBufferSize(0);
        pipeline.waitForAnswers(kCount);
        QCOMPARE(pipeline.answers, kCount);
    }

    // More connections than the cap: the ones waiting longest give way, and a
    // client with the token still gets its answers.
    void idleConnectionsBeyondTheCapGiveWay()
    {
        McpServerOptions options;
        options.http.maxConnections = 8;
        Running r(withToken(), options);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 20; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QHostAddress::LocalHost, r.port());
        }
        const auto closed = [&] {
            return int(std::count_if(idle.cbegin(), idle.cend(),
                                     [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }));
        };
        QTRY_VERIFY(closed() >= 12);

        for (int i = 0; i < 3; ++i) {
            const HttpAnswer answer = r.post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", authorised());
            QCOMPARE(answer.status, 200);
        }
        QVERIFY(closed() >= 20 - 8 + 1);  // one more gave way to the first ping
    }

    // Connections that stay silent a while after opening are still served
    // once they send, however many others stay silent beside them.
    void silentConnectionsAreServedWhenTheySpeak()
    {
        Running r(withToken());
        std::vector<std::unique_ptr<Pipeline>> silent;
        for (int i = 0; i < 50; ++i) {
            silent.push_back(std::make_unique<Pipeline>(r.port()));
            QVERIFY(silent.back()->connected());
        }
        QTest::qWait(200);
        for (std::size_t i = 0; i < silent.size(); i += 10)
            silent[i]->socket.write(pingRequest(r.port(), kToken) + pingRequest(r.port(), kToken));
        for (std::size_t i = 0; i < silent.size(); i += 10) {
            silent[i]->waitForAnswers(2, 10000);
            QCOMPARE(silent[i]->statuses.value(200), 2);
        }
        QCOMPARE(std::count_if(silent.cbegin(), silent.cend(),
                               [](const auto& p) { return p->socket.state() == QAbstractSocket::ConnectedState; }),
                 50);
    }

    // When every connection is busy, a new one is refused at once.
    void busyConnectionsAtTheCapRefuseNewOnes()
    {
        McpServerOptions options;
        options.http.maxConnections = 3;
        Running r({}, options);
        std::vector<std::unique_ptr<EventStream>> streams;
        for (int i = 0; i < 3; ++i) {
            const QByteArray id = r.initialize();
            streams.push_back(std::make_unique<EventStream>(r.port(), id));
            QVERIFY(streams.back()->waitFor(": connected\n\n"));
        }
        const HttpAnswer refused = exchange(r.port(), "GET", "/health");
        QCOMPARE(refused.status, 503);
        streams.pop_back();
        QTRY_COMPARE(exchange(r.port(), "GET", "/health").status, 200);
    }

    // Deadlines that no trickle of bytes extends.
    void connectionsThatStallAreClosed_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("trickle");  // sent every 50 ms, a byte at a time
        QTest::addColumn<int>("status");          // 0: closed without an answer
        QTest::newRow("nothing sent") << QByteArray() << QByteArray() << 0;
        QTest::newRow("head never ends") << QByteArray("GET /health HTTP/1.1\r\nHost: {host}\r\nX-Slow: ")
                                         << QByteArray("a") << 408;
        QTest::newRow("body trickles") << QByteArray(
                                              "POST /mcp HTTP/1.1\r\nHost: {host}\r\nContent-Type: "
                                              "application/json\r\nContent-Length: 100000\r\n\r\n ")
                                       << QByteArray(" ") << 408;
        QTest::newRow("idle after an answer")
            << QByteArray("GET /health HTTP/1.1\r\nHost: {host}\r\n\r\n") << QByteArray() << 200;
    }
    void connectionsThatStallAreClosed()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, trickle);
        QFETCH(int, status);
        McpServerOptions options;
        options.http.headerTimeout = 300ms;
        options.http.bodyTimeout = 300ms;
        options.http.idleTimeout = 300ms;
        Running r({}, options);
        QTcpSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, r.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(start.replace("{host}", hostOf(r.port())));
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            if (!trickle.isEmpty() && socket.state() == QAbstractSocket::ConnectedState) socket.write(trickle);
        });
        drip.start(50);
        QVERIFY(closedByServer(socket));
        const QList<HttpAnswer> answers = parseAnswers(received);
        QCOMPARE(answers.isEmpty() ? 0 : answers.first().status, status);
    }

    // Origin, host and token are judged on the head: the body a refused
    // request announced is never waited for.
    void refusalsComeBeforeTheBody_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << QByteArray() << 401;
        QTest::newRow("wrong token") << QByteArray("Authorization: Bearer nope\r\n") << 401;
        QTest::newRow("foreign origin") << QByteArray("Origin: http://evil.example\r\n") << 403;
        QTest::newRow("rebound host name") << QByteArray("Host: evil.example:{port}\r\n") << 403;
        QTest::newRow("token, but expecting 100-continue")
            << QByteArray("Authorization: Bearer tok3n\r\nExpect: 100-continue\r\n") << 100;
    }
    void refusalsComeBeforeTheBody()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        Running r(withToken());
        QTcpSocket socket;
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, r.port());
        QVERIFY(socket.waitForConnected(5000));
        headers.replace("{port}", QByteArray::number(r.port()));
        const QByteArray host = headers.contains("Host:") ? QByteArray() : "Host: " + hostOf(r.port()) + "\r\n";
        socket.write("POST /mcp HTTP/1.1\r\n" + host + headers +
                     "Content-Type: application/json\r\nContent-Length: 4194304\r\n\r\n");
        QTRY_VERIFY(received.contains("\r\n\r\n"));
        const HttpAnswer answer = parseAnswers(received).value(0);
        QCOMPARE(answer.status, status);
        if (status == 401) QCOMPARE(answer.headers.value("www-authenticate"), QByteArray("Bearer"));
        if (status != 100) QVERIFY(closedByServer(socket));
    }

    void batchesAndAnswersAreBounded_data()
    {
        QTest::addColumn<int>("pings");
        QTest::addColumn<qsizetype>("maxAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");  // the answer, or the number of results and of errors
        QTest::newRow("at most 100") << 100 << qsizetype(8 << 20) << 200 << "100 results";
        QTest::newRow("101 refused") << 101 << qsizetype(8 << 20) << 400
                                     << R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,)"
                                        R"("message":"Batch too large: at most 100 messages"}})";
        // Each result takes 37 bytes: the third would pass 100.
        QTest::newRow("answers past the bound") << 5 << qsizetype(100) << 200 << "2 results";
    }
    void batchesAndAnswersAreBounded()
    {
        QFETCH(int, pings);
        QFETCH(qsizetype, maxAnswer);
        QFETCH(int, status);
        QFETCH(QString, expected);
        McpServerOptions options;
        options.maxAnswerBytes = maxAnswer;
        Running r({}, options);
        Json batch = Json::array();
        for (int i = 1; i <= pings; ++i) batch.push_back(Json{{"jsonrpc", "2.0"}, {"id", i}, {"method", "ping"}});
        const HttpAnswer answer = r.post(QByteArray::fromStdString(batch.dump()));
        QCOMPARE(answer.status, status);
        if (status != 200) {
            QCOMPARE(QString::fromUtf8(answer.body), expected);
            return;
        }
        const Json answers = answer.json();
        QCOMPARE(int(answers.size()), pings);
        int results = 0;
        for (int i = 0; i < pings; ++i) {
            const Json& a = answers[size_t(i)];
            QCOMPARE(a["id"].get<int>(), i + 1);
            if (a.contains("result")) {
                QCOMPARE(i, results);  // results first, then only errors
                ++results;
            } else {
                QCOMPARE(a["error"]["code"].get<int>(), -32603);
                QCOMPARE(QString::fromStdString(a["error"]["message"].get<std::string>()),
                         QStringLiteral("Response too large: over %1 bytes").arg(maxAnswer));
            }
        }
        QCOMPARE(QStringLiteral("%1 results").arg(results), expected);
    }

    // The element whose answer passes the bound was run; the ones after it
    // are not.
    void aBatchPastTheAnswerBoundStopsRunning()
    {
        int calls = 0;
        McpServerOptions options;
        options.tools = {
            lazyTool("count", "library", std::nullopt, false, [&calls](Json, McpCallContext) -> QCoro::Task<Json> {
                ++calls;
                co_return Json{{"done", true}};
            })};
        options.maxAnswerBytes = 200;
        McpConfig config;
        config.lazyLoading = false;
        Running r(config, options);
        Json batch = Json::array();
        for (int i = 1; i <= 5; ++i)
            batch.push_back(Json{{"jsonrpc", "2.0"},
                                 {"id", i},
                                 {"method", "tools/call"},
                                 {"params", Json{{"name", "count"}, {"arguments", Json::object()}}}});
        const HttpAnswer answer = r.post(QByteArray::fromStdString(batch.dump()));
        QCOMPARE(answer.status, 200);
        const Json answers = answer.json();
        QCOMPARE(answers.size(), size_t(5));
        QVERIFY(answers[1].contains("result"));
        QVERIFY(answers[2].contains("error"));
        QCOMPARE(calls, 3);

        // A single answer past the bound becomes an error with its id.
        McpServerOptions tight;
        tight.maxAnswerBytes = 200;
        Running small({}, tight);
        const HttpAnswer list = small.post(R"({"jsonrpc":"2.0","id":"l","method":"tools/list"})");
        QCOMPARE(list.status, 200);
        QCOMPARE(QString::fromUtf8(list.body), QStringLiteral(R"({"jsonrpc":"2.0","id":"l","error":{"code":-32603,)"
                                                              R"("message":"Response too large: over 200 bytes"}})"));
    }
};

QTEST_GUILESS_MAIN(TestMcpEndpointLimits)
#include "tst_endpoint_limits.moc"
