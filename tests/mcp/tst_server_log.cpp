#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

#include "endpoint_client.h"

// What the endpoint writes to the log: its start with address, tool counts
// and modes, its stop, a port it cannot bind, the connection cap being hit;
// never a token or a request's body.

namespace {

QStringList captured;

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("mcp: "))) captured.append(message);
}

QStringList linesWith(const QString& text)
{
    QStringList lines;
    for (const QString& line : std::as_const(captured))
        if (line.contains(text)) lines.append(line);
    return lines;
}

}  // namespace

class TestMcpServerLog : public QObject {
    Q_OBJECT

    QtMessageHandler previous_ = nullptr;

private slots:
    void init()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        captured.clear();
        previous_ = qInstallMessageHandler(capture);
    }
    void cleanup() { qInstallMessageHandler(previous_); }

    void startAndStopAreLoggedWithoutSecrets()
    {
        const QString token = QStringLiteral("c0ffee-token-never-logged");
        McpConfig config;
        config.requireAuth = true;
        config.token = token;
        config.readOnly = true;
        auto r = std::make_unique<Running>(config);
        const quint16 port = r->port();
        const McpToolCounts counts = r->f.server->toolCounts();
        QCOMPARE(linesWith(QStringLiteral("listening")),
                 QStringList{QStringLiteral("mcp: listening on http://127.0.0.1:%1/mcp with %2 core and %3 extended "
                                            "tools of %4; lazy loading on, read-only mode on")
                                 .arg(port)
                                 .arg(counts.core)
                                 .arg(counts.lazy)
                                 .arg(counts.total)});

        const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"nothing","params":{"mark":"body-never-logged"}})";
        QCOMPARE(r->post(body, kJson + HeaderList{{"Authorization", "Bearer " + token.toUtf8()}}).status, 200);
        QCOMPARE(r->post(body, kJson + HeaderList{{"Authorization", "Bearer wrong-token-never-logged"}}).status, 401);
        r.reset();
        QCOMPARE(linesWith(QStringLiteral("stopped")),
                 QStringList{QStringLiteral("mcp: stopped listening on 127.0.0.1:%1").arg(port)});
        QVERIFY(linesWith(QStringLiteral("never-logged")).isEmpty());
    }

    void aPortThatCannotBeBoundIsLogged()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        McpFixture f;
        McpConfig config;
        config.enabled = true;
        config.port = taken.serverPort();
        waitTask(f.server->applyConfig(config));
        QVERIFY(!f.server->listening());
        const QStringList lines = linesWith(QStringLiteral("could not listen"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("mcp: could not listen on 127.0.0.1:%1: ").arg(config.port)),
                 qPrintable(lines.first()));
    }

    // Once when the cap is reached, not once per connection.
    void reachingTheConnectionCapIsLoggedOnce()
    {
        McpServerOptions options;
        options.http.maxConnections = 2;
        Running r({}, options);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 6; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, r.port());
        }
        QTRY_VERIFY(std::count_if(sockets.cbegin(), sockets.cend(),
                                  [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }) == 4);
        const QStringList lines = linesWith(QStringLiteral("connection cap"));
        QCOMPARE(lines,
                 QStringList{QStringLiteral("mcp: connection cap (2) reached; refused: 0, closed to make room: 1")});
    }
};

QTEST_GUILESS_MAIN(TestMcpServerLog)
#include "tst_server_log.moc"
