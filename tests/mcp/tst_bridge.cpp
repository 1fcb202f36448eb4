/*
 * Runs the official SDK client under node against a server in the test's own process, with the
 * bridge program as the only link between them. Each client test builds a fixture, picks a free
 * port, writes the bridge's command line to server.json and starts a NodeClient on it. The test
 * then waits for the client's named steps in order and compares them with the state of f.server.
 * When the endpoint is started matters: up before the client, the bridge connects to it; down, the
 * bridge first starts the application. Sessions and streams come and go asynchronously, so their
 * state is polled with a timeout.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core_tool_names.h"
#include "l10n/l10n.h"
#include "mcp/core_tools.h"
#include "node_client.h"
#include "support/json_text.h"
#include "support/mcp_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"

// The stdio bridge, started the way the settings' snippet says, with the
// official SDK's stdio client speaking through it to a server on 127.0.0.1.

namespace {

// A null or empty list gives an empty result, while an element that is not a string throws and
// ends the test.
QStringList names(const Json& list)
{
    QStringList out;
    for (const Json& name : list) out << QString::fromStdString(name.get<std::string>());
    return out;
}

// The core tools plus one lazy tool. Without get_lyrics there would be nothing to unlock, and the
// tool list could not change during the walk.
McpServerOptions coreAndLyrics()
{
    McpServerOptions options;
    options.tools = mcp::buildCoreTools();
    options.tools << lazyTool("get_lyrics", "lyrics", QStringLiteral("lyrics"));
    return options;
}

// The token alone decides about authorization: an empty one gives an endpoint open to anyone on
// the port, any other makes the Bearer token required.
McpConfig listeningConfig(quint16 port, const QString& token)
{
    McpConfig config;
    config.enabled = true;
    config.port = port;
    config.requireAuth = !token.isEmpty();
    config.token = token;
    return config;
}

// The server part of the stdio snippet, written where the client reads it.
QString writeServerFile(const QString& folder, const McpConfig& config, const Json& env = Json())
{
    // Only the entry of the one server is kept, its command and args, without the "mcpServers"
    // wrapping that the settings' snippet has around it.
    Json server = Json::parse(config.stdioBridgeConfigJson().toStdString())["mcpServers"]["melvanto"];
    if (!env.is_null()) server["env"] = env;
    const QString file = folder + QStringLiteral("/server.json");
    writeBytes(file, QByteArray::fromStdString(json::dump(server)));
    return file;
}

// The size is tested first because first() must not be called on an empty list. Callers poll this,
// as a session may exist a moment before its stream does.
bool bridgeHasItsStream(const McpServer& server)
{
    return server.sessions().size() == 1 && server.sessions().first()->streamCount() == 1;
}

}  // namespace

class TestMcpBridge : public QObject {
    Q_OBJECT

    QString node_;

private slots:
    // Runs once before the tests; a skip or a failure here keeps all of them from running. The
    // language is pinned to English so that texts do not follow the locale of the machine.
    void initTestCase()
    {
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        QString skip;
        QString failure;
        // At most one of skip and failure gets a text. With both empty, node_ holds the path that
        // the tests start the client with.
        node_ = nodeForSdkClient(skip, failure);
        if (!skip.isEmpty()) QSKIP(qPrintable(skip));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void snippetIsARealProgram()
    {
        // A default config is enough, since the command depends on where the program lies and not
        // on port or token. isExecutable() is also false for a file that does not exist, so a
        // bridge that was not built fails here.
        const Json server = Json::parse(McpConfig().stdioBridgeConfigJson().toStdString())["mcpServers"]["melvanto"];
        const QString command = QString::fromStdString(server["command"].get<std::string>());
        QCOMPARE(command, QCoreApplication::applicationDirPath() + QStringLiteral("/bin/mlv_mcp_bridge"));
        QVERIFY2(QFileInfo(command).isExecutable(), qPrintable(command));
    }

    // The whole walk of an assistant, through the bridge: list, unlock and
    // be told of the change, read a resource, call a tool, go. With a restart
    // of the endpoint on the way, the bridge starts its session anew.
    void theSdkClientSpeaksThroughTheBridge_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("straight") << false;
        QTest::newRow("endpoint restarted after initialize") << true;
    }
    void theSdkClientSpeaksThroughTheBridge()
    {
        QFETCH(bool, restart);
        McpFixture f(coreAndLyrics());
        // The generated token is not empty, so this endpoint demands it and the snippet has to
        // carry it to the bridge.
        const McpConfig config = listeningConfig(freeLoopbackPort(), McpConfig::generateToken());
        waitTask(f.server->applyConfig(config));
        QVERIFY2(f.server->listening(), qPrintable(f.server->lastError()));

        // Started only once the server listens; otherwise the bridge would try to start the
        // application, which is the case of wakesTheApplicationWhenNothingListens.
        NodeClient client(node_, {QStringLiteral("--stdio"), writeServerFile(f.home.path(), config)});
        QString problem;
        const auto connected = client.waitFor(QStringLiteral("connected"), problem);
        QVERIFY2(connected, qPrintable(problem));
        QVERIFY((*connected)["protocolVersion"].is_null());  // stdio has no version header
        QCOMPARE((*connected)["server"]["name"].get<std::string>(), std::string("melvanto"));
        QVERIFY((*connected)["listChanged"].get<bool>());
        // The server needs this stream to tell of a change on its own, so the walk does not go on
        // before it is open.
        QTRY_VERIFY_WITH_TIMEOUT(bridgeHasItsStream(*f.server), 10000);
        if (restart) {
            // The id is kept to tell the new session from the old one: one session with one stream
            // looks the same before and after the restart.
            const QString before = f.server->sessions().first()->id;
            McpConfig off = config;
            off.enabled = false;
            waitTask(f.server->applyConfig(off));
            // The same config comes back, with its port and token, because the running bridge
            // still has those it was started with.
            waitTask(f.server->applyConfig(config));
            QVERIFY2(f.server->listening(), qPrintable(f.server->lastError()));
            QTRY_VERIFY_WITH_TIMEOUT(bridgeHasItsStream(*f.server) && f.server->sessions().first()->id != before,
                                     15000);
        }
        // Sent last, when the stream and, in the restart row, the new session are in place, so the
        // steps below run over that session.
        client.process.write("go\n");

        const auto tools = client.waitFor(QStringLiteral("tools"), problem);
        QVERIFY2(tools, qPrintable(problem));
        // get_lyrics is still locked and must not be listed yet. The lists are compared with their
        // order.
        QCOMPARE(names((*tools)["names"]), kCoreAndMeta);
        const auto changed = client.waitFor(QStringLiteral("listChanged"), problem);
        QVERIFY2(changed, qPrintable(problem));
        QCOMPARE(names((*changed)["names"]), kCoreAndMeta + QStringList{"get_lyrics"});
        const auto resource = client.waitFor(QStringLiteral("resource"), problem);
        QVERIFY2(resource, qPrintable(problem));
        QCOMPARE(names((*resource)["uris"]), (QStringList{"mlv://now-playing", "mlv://queue", "mlv://sources"}));
        const auto called = client.waitFor(QStringLiteral("tool"), problem);
        QVERIFY2(called, qPrintable(problem));
        // The result carries the tool's answer as JSON text. It is parsed and dumped again so that
        // it can be compared with a direct call, which reads the same app state.
        QCOMPARE(dumped(Json::parse((*called)["result"]["content"][0]["text"].get<std::string>())),
                 dumped(f.tool(QStringLiteral("get_now_playing")).value));

        // Closing its input ends the bridge, which ends its session.
        QVERIFY2(client.waitFor(QStringLiteral("closed"), problem), qPrintable(problem));
        // The client may report "closed" before the server has dropped the session, hence the
        // polling.
        QTRY_COMPARE(f.server->sessionCount(), 0);
        QVERIFY2(client.waitFor(QStringLiteral("done"), problem), qPrintable(problem));
        // "done" is printed by a process that is still running, and its exit code only means
        // something after it has ended.
        QTRY_COMPARE_WITH_TIMEOUT(client.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(client.process.exitCode(), 0);
    }

    // What the endpoint refuses reaches the client as the error of its request.
    void refusalsReachTheClient_data()
    {
        QTest::addColumn<QString>("bridgeToken");
        // Four digits can never equal a generated token, which has 32. The empty one turns
        // authorization off for the bridge, so its command line has no --token at all.
        QTest::newRow("wrong token") << QStringLiteral("0123");
        QTest::newRow("no token") << QString();
    }
    void refusalsReachTheClient()
    {
        QFETCH(QString, bridgeToken);
        McpFixture f;
        McpConfig config = listeningConfig(freeLoopbackPort(), McpConfig::generateToken());
        // The server takes the good token first. The two changes after this line go only into the
        // file the bridge is started from, so the two sides disagree.
        waitTask(f.server->applyConfig(config));
        config.requireAuth = !bridgeToken.isEmpty();
        config.token = bridgeToken;
        NodeClient client(node_, {QStringLiteral("--stdio"), writeServerFile(f.home.path(), config)});
        QString problem;
        // An "error" step or the end of the client ends this wait early, so a refusal does not
        // cost the full minute. The problem text then holds that step and all output, where the
        // server's message is looked for.
        QVERIFY(!client.waitFor(QStringLiteral("connected"), problem));
        QVERIFY2(problem.contains(QStringLiteral("Unauthorized: invalid Bearer token")), qPrintable(problem));
        QCOMPARE(f.server->sessionCount(), 0);
    }

    // Nothing listens: the bridge starts the program one folder above its
    // own and waits for the endpoint to come up. The program here is a
    // stand-in that leaves a mark; the test then starts the endpoint.
    void wakesTheApplicationWhenNothingListens()
    {
        QTemporaryDir app;
        QVERIFY(QDir(app.path()).mkdir(QStringLiteral("bin")));
        const QString built = QCoreApplication::applicationDirPath();
        // The bridge is copied rather than linked, since a link could lead back to the build
        // folder and the program above that one.
        QVERIFY(QFile::copy(built + QStringLiteral("/bin/mlv_mcp_bridge"),
                            app.path() + QStringLiteral("/bin/mlv_mcp_bridge")));
        // Placed one folder above bin, as in the build folder, so the copied bridge finds the
        // library at the same relative place.
        QVERIFY(QFile::link(built + QStringLiteral("/libmlv_core.so"), app.path() + QStringLiteral("/libmlv_core.so")));
        const QString mark = app.path() + QStringLiteral("/woke");
        writeBytes(app.path() + QStringLiteral("/melvanto"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/woke\"\n");
        // A freshly written file is not executable, and the script could not be started without
        // this. It takes its folder from $0, so the mark lands beside it whatever the working
        // directory is.
        QVERIFY(QFile::setPermissions(app.path() + QStringLiteral("/melvanto"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        McpFixture f(coreAndLyrics());
        const McpConfig config = listeningConfig(freeLoopbackPort(), {});
        Json server = Json::parse(config.stdioBridgeConfigJson().toStdString())["mcpServers"]["melvanto"];
        // Only the command is replaced; the args keep the port on which the endpoint will come up
        // later.
        server["command"] = json::toStd(app.path() + QStringLiteral("/bin/mlv_mcp_bridge"));
        const QString serverFile = f.home.path() + QStringLiteral("/server.json");
        writeBytes(serverFile, QByteArray::fromStdString(json::dump(server)));

        NodeClient client(node_, {QStringLiteral("--stdio"), serverFile});
        // The mark has to be there before the endpoint starts. The other way round, the bridge
        // could find a listening server and would have no reason to start anything.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 20000);
        waitTask(f.server->applyConfig(config));
        QVERIFY2(f.server->listening(), qPrintable(f.server->lastError()));
        QString problem;
        const auto connected = client.waitFor(QStringLiteral("connected"), problem);
        QVERIFY2(connected, qPrintable(problem));
        QCOMPARE((*connected)["server"]["name"].get<std::string>(), std::string("melvanto"));
        QCOMPARE(f.server->sessionCount(), 1);
    }
};

// Gives the tests a QCoreApplication, whose event loop serves sockets and processes, without
// needing a display.
QTEST_GUILESS_MAIN(TestMcpBridge)
#include "tst_bridge.moc"
