// MCP tools/call throughput over loopback: get_now_playing requests per
// second against a real McpServer on 127.0.0.1, with one client and with eight
// concurrent clients. Each client is a thread with one kept-alive connection
// and a session of its own, sending its next request when the previous answer
// arrived.
//
// Usage: bench_mcp [requests per client] (default 10000; every run also stops
// after 20 seconds).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "mcp/mcp_server.h"
#include "state/app_state.h"

#include "bench_args.h"

namespace {

constexpr int kDefaultRequests = 10000;
constexpr qint64 kRunLimitMs = 20000;
constexpr int kIoTimeoutMs = 10000;

struct Answer {
    int status = 0;
    QByteArray sessionId;
    QByteArray body;
};

// Sends one POST on the kept-alive connection and reads its answer whole.
bool post(QTcpSocket& socket, const QByteArray& session, const QByteArray& body, Answer& answer)
{
    QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!session.isEmpty()) request += "Mcp-Session-Id: " + session + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket.write(request);
    if (!socket.waitForBytesWritten(kIoTimeoutMs)) return false;

    QByteArray buffer;
    qsizetype headEnd = -1;
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        if (!socket.waitForReadyRead(kIoTimeoutMs)) return false;
        buffer += socket.readAll();
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    answer = {};
    answer.status = lines.first().split(' ').value(1).toInt();
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        if (name == "content-length") length = value.toLongLong();
        if (name == "mcp-session-id") answer.sessionId = value;
    }
    buffer.remove(0, headEnd + 4);
    while (buffer.size() < length) {
        if (!socket.waitForReadyRead(kIoTimeoutMs)) return false;
        buffer += socket.readAll();
    }
    answer.body = buffer.left(length);
    return true;
}

struct ClientResult {
    int done = 0;
    bool failed = false;
};

// One client: initialize a session, then call get_now_playing up to
// `requests` times or until the deadline.
void runClient(quint16 port, int requests, const QElapsedTimer* clock, ClientResult* result)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(kIoTimeoutMs)) {
        result->failed = true;
        return;
    }
    Answer answer;
    if (!post(socket, {}, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
              answer) ||
        answer.status != 200 || answer.sessionId.isEmpty()) {
        result->failed = true;
        return;
    }
    const QByteArray session = answer.sessionId;
    for (int i = 1; i <= requests && clock->elapsed() < kRunLimitMs; ++i) {
        const QByteArray body = R"({"jsonrpc":"2.0","id":)" + QByteArray::number(i) +
                                R"(,"method":"tools/call","params":{"name":"get_now_playing","arguments":{}}})";
        if (!post(socket, session, body, answer) || answer.status != 200 || !answer.body.contains("\"result\"")) {
            result->failed = true;
            return;
        }
        ++result->done;
    }
}

// Runs `clients` concurrent clients while the server turns on this thread's
// event loop, and prints the rate of answered calls.
void measure(quint16 port, int clients, int requests)
{
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> running = clients;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            runClient(port, requests, &clock, &results[std::size_t(c)]);
            if (--running == 0) QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        }));
        threads.back()->start();
    }
    loop.exec();
    const qint64 nanoseconds = clock.nsecsElapsed();
    for (auto& thread : threads) thread->wait();

    int done = 0;
    bool failed = false;
    for (const ClientResult& result : results) {
        done += result.done;
        failed = failed || result.failed;
    }
    const double seconds = double(nanoseconds) / 1e9;
    std::printf("%d client%s %10.0f calls/s  (%d calls in %.2f s%s)\n", clients, clients == 1 ? " " : "s",
                done / seconds, done, seconds, failed ? ", a client failed" : "");
}

// A port on 127.0.0.1 that nothing listens on at the moment.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int requests = int(bench::counts(argc, argv, "bench_mcp [requests per client]", {kDefaultRequests}).front());

    // A fresh home, so nothing of the user's settings or caches is read or written.
    QTemporaryDir home;
    for (const char* name : {"APPDATA", "HOME", "LOCALAPPDATA"}) qputenv(name, home.path().toUtf8());
    qputenv("MELVANTO_AUDIO_OUTPUT", "null");

    int status = 0;
    {
        AppState state;
        McpServer server(state, [] {});
        McpConfig config;
        config.enabled = true;
        config.port = freePort();
        QCoro::waitFor(server.applyConfig(config));
        if (!server.listening()) {
            std::fprintf(stderr, "bench_mcp: %s\n", qPrintable(server.lastError()));
            status = 1;
        } else {
            std::printf("tools/call get_now_playing over loopback, up to %d calls per client\n", requests);
            measure(server.port(), 1, requests);
            measure(server.port(), 8, requests);
        }
        QCoro::waitFor(server.stop(false));
        state.dispose();
    }
    return status;
}
