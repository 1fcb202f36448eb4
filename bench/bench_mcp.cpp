// MCP tools/call throughput over loopback: get_now_playing requests per
// second against a real McpServer on 127.0.0.1, with one client and with eight
// concurrent clients, first alone and then with 1,000 idle connections opened
// to the endpoint. Each client is a thread with one kept-alive connection and
// a session of its own, sending its next request when the previous answer
// arrived. Last, the resident memory of the process before and after a burst
// of 150 connections that each send a 4 MiB body without the token, and the
// peak during it.
//
// Usage: bench_mcp [requests per client] (default 10000; every run also stops
// after 20 seconds).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "mcp/mcp_server.h"
#include "state/app_state.h"

#include "bench_args.h"

namespace {

constexpr int kDefaultRequests = 10000;
constexpr qint64 kRunLimitMs = 20000;
constexpr int kIoTimeoutMs = 10000;
constexpr int kIdleConnections = 1000;
constexpr int kBurstConnections = 150;
constexpr qsizetype kBurstBody = 4 * 1024 * 1024;
constexpr char kToken[] = "bench-token";

struct Answer {
    int status = 0;
    QByteArray sessionId;
    QByteArray body;
};

// Sends one POST on the kept-alive connection and reads its answer whole.
bool post(QTcpSocket& socket, const QByteArray& session, const QByteArray& body, Answer& answer)
{
    QByteArray request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(socket.peerPort()) +
                         "\r\nContent-Type: application/json\r\nAuthorization: Bearer " + kToken + "\r\n";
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
// event loop, prints the rate of answered calls and returns it.
double measure(quint16 port, int clients, int requests)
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
    std::printf("  %d client%s %10.0f calls/s  (%d calls in %.2f s%s)\n", clients, clients == 1 ? " " : "s",
                done / seconds, done, seconds, failed ? ", a client failed" : "");
    return done / seconds;
}

// Runs work on a thread of its own while this thread's event loop (and so
// the server) turns.
void runBeside(const std::function<void()>& work)
{
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }));
    thread->start();
    loop.exec();
    thread->wait();
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server still holds the connection open.
bool stillOpen(int fd)
{
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak resident size afresh (VmHWM).
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// kBurstConnections connections at once, each announcing and sending a 4 MiB
// body without the token; each gets its refusal, then all close.
void refusedBodyBurst(quint16 port)
{
    const QByteArray head = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(kBurstBody) +
                            "\r\n\r\n";
    const QByteArray body(kBurstBody, ' ');
    int refused = 0;
    runBeside([&] {
        std::vector<int> fds;
        std::vector<qsizetype> sent;
        for (int i = 0; i < kBurstConnections; ++i) {
            const int fd = connectTo(port);
            if (fd < 0) continue;
            (void)::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
            fds.push_back(fd);
            sent.push_back(0);
        }
        // The bodies, a piece of each in turn, until sent or refused.
        QElapsedTimer clock;
        clock.start();
        bool moving = true;
        while (moving && clock.elapsed() < kRunLimitMs) {
            moving = false;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (sent[i] < 0 || sent[i] >= kBurstBody) continue;
                const ssize_t wrote =
                    ::send(fds[i], body.constData() + sent[i],
                           size_t(std::min<qsizetype>(64 * 1024, kBurstBody - sent[i])), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (wrote > 0) {
                    sent[i] += wrote;
                    moving = true;
                } else if (wrote < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    sent[i] = -1;
                } else {
                    moving = true;
                }
            }
            if (moving) ::usleep(1000);
        }
        for (const int fd : fds) {
            char answer[16] = {};
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, kIoTimeoutMs) > 0 && ::recv(fd, answer, sizeof answer - 1, 0) > 0 &&
                QByteArray(answer).startsWith("HTTP/1.1 401"))
                ++refused;
            ::close(fd);
        }
    });
    std::printf("  %d of %d connections refused with 401\n", refused, kBurstConnections);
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
    // Room for the idle connections on both of their ends.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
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
        config.requireAuth = true;
        config.token = QString::fromLatin1(kToken);
        QCoro::waitFor(server.applyConfig(config));
        if (!server.listening()) {
            std::fprintf(stderr, "bench_mcp: %s\n", qPrintable(server.lastError()));
            status = 1;
        } else {
            std::printf("tools/call get_now_playing over loopback, up to %d calls per client\n", requests);
            std::printf("alone:\n");
            const double alone1 = measure(server.port(), 1, requests);
            const double alone8 = measure(server.port(), 8, requests);

            std::vector<int> idle;
            runBeside([&] {
                for (int i = 0; i < kIdleConnections; ++i) {
                    const int fd = connectTo(server.port());
                    if (fd >= 0) idle.push_back(fd);
                }
            });
            QCoreApplication::processEvents();
            const auto open = [&] { return std::count_if(idle.cbegin(), idle.cend(), stillOpen); };
            std::printf("with %zu idle connections opened (%td of them kept open by the endpoint):\n", idle.size(),
                        open());
            const double busy1 = measure(server.port(), 1, requests);
            const double busy8 = measure(server.port(), 8, requests);
            std::printf("  with them / alone: %.0f %% (1 client), %.0f %% (8 clients); %td still open\n",
                        100 * busy1 / alone1, 100 * busy8 / alone8, open());
            for (const int fd : idle) ::close(fd);

            std::printf("refused 4 MiB bodies without the token, %d connections at once:\n", kBurstConnections);
            QEventLoop settle;
            QTimer::singleShot(500, &settle, &QEventLoop::quit);
            settle.exec();
            const qint64 before = statusKiB("VmRSS:");
            resetPeak();
            refusedBodyBurst(server.port());
            QTimer::singleShot(2500, &settle, &QEventLoop::quit);  // the refused connections linger 2 s at most
            settle.exec();
            const qint64 after = statusKiB("VmRSS:");
            std::printf("  resident memory %.1f MiB before, %.1f MiB peak during, %.1f MiB after: %.1f MiB held\n",
                        before / 1024.0, statusKiB("VmHWM:") / 1024.0, after / 1024.0, (after - before) / 1024.0);
        }
        QCoro::waitFor(server.stop(false));
        state.dispose();
    }
    return status;
}
