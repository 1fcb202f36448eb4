/*
 * Exercises the HTTP side of an MCP server over loopback sockets: each test builds a server of its
 * own, sends requests and compares status, headers and often the exact body. The earlier tests
 * look at single requests: routing, JSON-RPC errors, body size, and the Origin, Host and Bearer
 * checks. The later ones keep event streams open while sessions are created, dropped or evicted,
 * or while the configuration changes. Both halves share the session id, which initialize returns
 * in a header and a stream or DELETE sends back. Work the server finishes later is awaited with
 * waitFor, waitTask or a QTRY macro.
 */
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <atomic>

#include "core/step_probe.h"
#include "endpoint_client.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"

using namespace std::chrono_literals;

// The class has no members, so no test can lean on what another left behind. The server lives in a
// local Running or McpFixture and goes away with it, even when a check fails and returns early.
class TestMcpTransport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test and each data row. Fixing the language to English keeps
    // expected texts such as "Failed to start on port" independent of the machine's settings.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // A token is required here and none of the requests carries one. GET /health must still answer
    // 200, and a wrong method or an unknown path must give 404 rather than 401.
    void healthAnswersWithoutToken()
    {
        McpConfig config;
        config.requireAuth = true;
        config.token = QStringLiteral("secret");
        Running r(config);
        QVERIFY(r.f.server->listening());
        const HttpAnswer health = exchange(r.port(), "GET", "/health");
        QCOMPARE(health.status, 200);
        // The body is compared as text, so a new field or another key order fails here too.
        QCOMPARE(health.body, QByteArray(R"({"ok":true,"app":"melvanto","protocolVersion":"2025-03-26"})"));
        QCOMPARE(health.headers.value("content-type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(exchange(r.port(), "POST", "/health", kJson, "{}").status, 404);
        QCOMPARE(exchange(r.port(), "GET", "/other").status, 404);
    }

    // Runs the handshake, lists the tools under the returned id, and then tries the two other
    // cases: an unknown id sent with initialize, and no id at all.
    void initializeRegistersASessionAndListsTheCoreTools()
    {
        Running r;
        const HttpAnswer init = r.post(initializeBody());
        QCOMPARE(init.status, 200);
        const QByteArray id = init.headers.value("mcp-session-id");
        QVERIFY(id.startsWith("mlv_"));
        QCOMPARE(r.f.server->sessionCount(), 1);
        QCOMPARE(init.json()["result"]["protocolVersion"].get<std::string>(), std::string("2025-03-26"));

        // The root path with a query string must reach the endpoint as well, and a content type
        // with a charset parameter must still count as JSON.
        const HttpAnswer list = exchange(r.port(), "POST", "/?x=1",
                                         {{"Content-Type", "application/json; charset=utf-8"}, {"Mcp-Session-Id", id}},
                                         R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
        QCOMPARE(list.status, 200);
        QCOMPARE(list.headers.value("mcp-session-id"), id);
        QStringList names;
        const Json listed = list.json();
        for (const Json& tool : listed["result"]["tools"])
            names << QString::fromStdString(tool["name"].get<std::string>());
        // The order is part of the check. The list is this short because lazy loading is on in the
        // default configuration; eventStreamCarriesListChangesUntilDelete() turns it off and the
        // list changes.
        QCOMPARE(names, (QStringList{"get_now_playing", "control_playback", "search_music", "play_tracks",
                                     "manage_queue", "mlv_discover_tools", "mlv_call_tool"}));

        // An id that is not registered is never reused by initialize.
        const HttpAnswer again =
            r.post(initializeBody(), {{"Content-Type", "application/json"}, {"Mcp-Session-Id", "mlv_gone"}});
        QVERIFY(!again.headers.value("mcp-session-id").isEmpty());
        QVERIFY(again.headers.value("mcp-session-id") != "mlv_gone");
        // A request without a session id is served once, without a header.
        const HttpAnswer transient = r.post(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
        QCOMPARE(transient.status, 200);
        QVERIFY(!transient.headers.contains("mcp-session-id"));
        // Two sessions remain: the first one and the one created for the client that sent
        // mlv_gone. The ping without an id added none.
        QCOMPARE(r.f.server->sessionCount(), 2);
    }

    // Qt Test calls this first and then runs postErrors() once for each row. An empty answer
    // column means that the response body must be empty.
    void postErrors_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::newRow("no json type")
            << QByteArray("text/plain") << QByteArray("{}") << 415
            << R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Content-Type must be application/json"}})";
        QTest::newRow("empty batch")
            << QByteArray("application/json") << QByteArray("[]") << 400
            << R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Empty batch"}})";
        QTest::newRow("scalar")
            << QByteArray("application/json") << QByteArray("42") << 400
            << R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected JSON object"}})";
        // A message without an id is a notification and gets no answer, not even for the unknown
        // method "x". With nothing to send back the batch gives 202 and no body, not 200 with an
        // empty array.
        QTest::newRow("only notifications")
            << QByteArray("application/json") << QByteArray(R"([{"method":"ping"},{"method":"x"}])") << 202 << "";
        // Three entries give two answers: the ping without an id stays silent, id 7 gets its
        // result, and the bare 3 becomes an error with a null id. One bad entry does not spoil the
        // batch, so the status is 200, while a scalar as the whole body gives 400.
        QTest::newRow("mixed batch")
            << QByteArray("application/json") << QByteArray(R"([{"method":"ping"},{"id":7,"method":"ping"},3])") << 200
            << R"([{"jsonrpc":"2.0","id":7,"result":{}},{"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request"}}])";
        QTest::newRow("notification") << QByteArray("application/json") << QByteArray(R"({"method":"ping"})") << 202
                                      << "";
    }
    void postErrors()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, answer);
        Running r;
        const HttpAnswer got = r.post(body, {{"Content-Type", contentType}});
        QCOMPARE(got.status, status);
        QCOMPARE(QString::fromUtf8(got.body), answer);
    }

    // A body can fail by syntax, encoding, nesting or size before it is ever a JSON-RPC message.
    // Syntax and encoding share code -32700 with status 400; size has its own status.
    void malformedBodiesAreParseErrors()
    {
        Running r;
        const HttpAnswer json = r.post("{nope");
        QCOMPARE(json.status, 400);
        QCOMPARE(json.json()["error"]["code"].get<int>(), -32700);
        // Only the prefix is compared, because what follows describes the particular error and may
        // change with the parser.
        QVERIFY(QString::fromStdString(json.json()["error"]["message"].get<std::string>())
                    .startsWith(QStringLiteral("Invalid JSON: ")));
        // The byte 0xFF never occurs in valid UTF-8. The brackets and quotes around it are sound,
        // so the encoding alone has to cause the error.
        const HttpAnswer utf8 = r.post(QByteArray("{\"a\":\"\xff\"}"));
        QCOMPARE(utf8.status, 400);
        QCOMPARE(utf8.json()["error"]["code"].get<int>(), -32700);
        // With 100,000 open brackets, a parser that recurses once per level could run out of
        // stack. The answer must be an ordinary 400.
        const HttpAnswer deep = r.post(QByteArray(100000, '['));
        QCOMPARE(deep.status, 400);
        // This is 5,242,880 bytes. Blanks alone are no JSON either, so 413 instead of 400 shows
        // that the size is judged before the content.
        const HttpAnswer huge = r.post(QByteArray(5 * 1024 * 1024, ' '));
        QCOMPARE(huge.status, 413);
    }

    // A body of megabytes (a track title of a million characters) is
    // checked and parsed beside the main loop, and answered as any other.
    void largeBodiesAreReadAside_data()
    {
        QTest::addColumn<QByteArray>("body");
        // True where a thread other than the test's own must read the body.
        QTest::addColumn<bool>("aside");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        // The padding is 307,200 bytes inside the params of a ping. A ping answers {} whatever its
        // params hold, so the small and the large row expect the same response.
        const QByteArray pad(300 * 1024, 'x');
        QTest::newRow("small") << QByteArray(R"({"jsonrpc":"2.0","id":5,"method":"ping"})") << false << 200 << 0;
        const QByteArray ping("{\"jsonrpc\":\"2.0\",\"id\":5,\"method\":\"ping\",\"params\":{\"pad\":\"");
        const QByteArray end("\"}}");
        QTest::newRow("large") << ping + pad + end << true << 200 << 0;
        // Leaving off the closing quote and braces makes the string run to the end of the body, so
        // the error is found only after all of it has been read.
        QTest::newRow("large, no JSON") << ping + pad << true << 400 << -32700;
        QTest::newRow("large, not UTF-8") << ping + pad + char(0xff) + end << true << 400 << -32700;
    }
    // Finds out where the body was read through a step hook: at the step "mcp: read body" it
    // stores the current thread, which is compared with the test's thread at the end.
    void largeBodiesAreReadAside()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, aside);
        QFETCH(int, status);
        QFETCH(int, code);
        // The hook captures nothing, so it can only reach a static variable. A static keeps its
        // value from row to row, hence the reset below, and it is atomic because another thread
        // writes it in the large rows.
        static std::atomic<QThread*> reader;
        reader = nullptr;
        probe::setStepHook([](const char* step) {
            if (qstrcmp(step, "mcp: read body") == 0) reader = QThread::currentThread();
        });
        // A failing QCOMPARE returns from the function at once, and this guard clears the hook on
        // that path too. It is declared before the server, so it runs after the server has been
        // destroyed.
        const auto unhook = qScopeGuard([] { probe::setStepHook(nullptr); });
        Running r;
        const HttpAnswer got = r.post(body);
        QCOMPARE(got.status, status);
        if (code == 0)
            QCOMPARE(got.body, QByteArray(R"({"jsonrpc":"2.0","id":5,"result":{}})"));
        else
            QCOMPARE(got.json()["error"]["code"].get<int>(), code);
        // Needed before the comparison below: if the hook never ran, the null pointer would differ
        // from the current thread and the rows with aside set would pass for nothing.
        QVERIFY(reader.load());
        QCOMPARE(reader.load() != QThread::currentThread(), aside);
    }

    // For GET a missing session id gives 400 and an unknown one 404. DELETE of an unknown session
    // gives 200, so a client may repeat it.
    void sessionsAndMethods()
    {
        Running r;
        const HttpAnswer unknown = r.post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
                                          {{"Content-Type", "application/json"}, {"Mcp-Session-Id", "mlv_nobody"}});
        QCOMPARE(unknown.status, 404);
        // The id is null although the request had id 1: the session is refused without an answer
        // to the request itself.
        QCOMPARE(unknown.body,
                 QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Session not found"}})"));
        const HttpAnswer put = exchange(r.port(), "PUT", "/mcp");
        QCOMPARE(put.status, 405);
        QCOMPARE(put.headers.value("allow"), QByteArray("GET, POST, DELETE"));
        QVERIFY(put.body.isEmpty());
        // OPTIONS is what a browser sends as a CORS preflight. It gets 405 even from a local
        // origin.
        QCOMPARE(exchange(r.port(), "OPTIONS", "/mcp", {{"Origin", "http://localhost:3000"}}).status, 405);
        QCOMPARE(exchange(r.port(), "GET", "/mcp").status, 400);
        QCOMPARE(exchange(r.port(), "GET", "/mcp", {{"Mcp-Session-Id", "mlv_nobody"}}).status, 404);
        QCOMPARE(exchange(r.port(), "DELETE", "/mcp", {{"Mcp-Session-Id", "mlv_nobody"}}).status, 200);
    }

    // The host decides, and it must match as a whole: letter case, scheme and port make no
    // difference, but "localhost" as the first label of a longer name does not count.
    void originsMustBeLocal_data()
    {
        QTest::addColumn<QByteArrayList>("origins");  // one Origin header each
        QTest::addColumn<int>("status");
        QTest::newRow("localhost any case and port") << QByteArrayList{"https://LocalHost:9999"} << 200;
        QTest::newRow("ipv4 loopback") << QByteArrayList{"http://127.0.0.1"} << 200;
        QTest::newRow("ipv6 loopback") << QByteArrayList{"http://[::1]:8080"} << 200;
        QTest::newRow("empty") << QByteArrayList{""} << 200;
        // Browsers send the word null for pages without a usable origin, such as sandboxed frames.
        // It is refused, unlike an empty value.
        QTest::newRow("null") << QByteArrayList{"null"} << 403;
        QTest::newRow("foreign") << QByteArrayList{"http://evil.example"} << 403;
        QTest::newRow("lookalike") << QByteArrayList{"http://localhost.evil.example"} << 403;
        QTest::newRow("not a uri") << QByteArrayList{"::: nope"} << 403;
        QTest::newRow("a foreign one after a local one")
            << QByteArrayList{"http://localhost", "http://evil.example"} << 403;
        // Each value would pass alone. Two Origin headers are refused whatever they say.
        QTest::newRow("two local ones") << QByteArrayList{"http://localhost", "http://127.0.0.1"} << 403;
    }
    void originsMustBeLocal()
    {
        QFETCH(QByteArrayList, origins);
        QFETCH(int, status);
        Running r;
        HeaderList headers;
        for (const QByteArray& origin : origins) headers.append({"Origin", origin});
        const HttpAnswer answer = exchange(r.port(), "GET", "/health", headers);
        QCOMPARE(answer.status, status);
        if (status == 403) {
            QCOMPARE(answer.json()["error"].get<std::string>(),
                     ("Forbidden origin: " + origins.join(", ")).toStdString());
        }
        // Checked for accepted origins too: the status may be 200, but no header lets a page from
        // another origin read the answer.
        QVERIFY(!answer.headers.contains("access-control-allow-origin"));
    }

    // Only the names this endpoint answers to: a page whose DNS name was
    // rebound to 127.0.0.1 sends its own.
    void hostMustNameThisEndpoint_data()
    {
        QTest::addColumn<QByteArrayList>("hosts");  // {port}: the endpoint's port
        QTest::addColumn<int>("status");
        QTest::newRow("ipv4 loopback") << QByteArrayList{"127.0.0.1:{port}"} << 200;
        QTest::newRow("localhost any case") << QByteArrayList{"LocalHost:{port}"} << 200;
        // The port is part of the name, so leaving it out is as wrong as giving another one.
        QTest::newRow("without the port") << QByteArrayList{"127.0.0.1"} << 403;
        QTest::newRow("another port") << QByteArrayList{"localhost:1"} << 403;
        QTest::newRow("rebound name") << QByteArrayList{"evil.example:{port}"} << 403;
        QTest::newRow("lookalike") << QByteArrayList{"localhost.evil.example:{port}"} << 403;
        QTest::newRow("ipv6 loopback") << QByteArrayList{"[::1]:{port}"} << 403;
        QTest::newRow("missing") << QByteArrayList{""} << 400;
        // Both would pass alone. HTTP/1.1 asks for 400 when Host is missing or repeated, while a
        // single wrong name gives 403.
        QTest::newRow("two") << QByteArrayList{"127.0.0.1:{port}", "localhost:{port}"} << 400;
    }
    void hostMustNameThisEndpoint()
    {
        QFETCH(QByteArrayList, hosts);
        QFETCH(int, status);
        McpConfig config;
        config.requireAuth = true;
        config.token = QStringLiteral("secret");
        Running r(config);
        HeaderList headers;
        // The loop variable is a copy because replace() edits it in place. The port can be filled
        // in only now, since it is known once the server runs.
        for (QByteArray host : hosts) headers.append({"Host", host.replace("{port}", QByteArray::number(r.port()))});
        QCOMPARE(exchange(r.port(), "GET", "/health", headers).status, status);
        // Before the token too.
        const HttpAnswer post = exchange(r.port(), "POST", "/mcp", headers + kJson, "{}");
        // No Authorization header is sent. An accepted host therefore gets as far as the token
        // check and ends in 401, while a refused one keeps its 403 or 400.
        QCOMPARE(post.status, status == 200 ? 401 : status);
        if (status == 403) {
            QCOMPARE(post.json()["error"].get<std::string>(),
                     ("Forbidden host: " + headers.first().second).toStdString());
        }
    }

    // The refused rows with a header each differ from "Bearer secret" in one respect: the case of
    // the scheme, one character too many, or one too few.
    void bearerToken_data()
    {
        QTest::addColumn<QByteArray>("token");  // empty: the header is left out
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << QByteArray("secret") << QByteArray() << 401;
        QTest::newRow("exact") << QByteArray("secret") << QByteArray("Bearer secret") << 200;
        QTest::newRow("lower-case scheme") << QByteArray("secret") << QByteArray("bearer secret") << 401;
        QTest::newRow("longer") << QByteArray("secret") << QByteArray("Bearer secret2") << 401;
        QTest::newRow("prefix") << QByteArray("secret") << QByteArray("Bearer secre") << 401;
        QTest::newRow("required but no token set") << QByteArray() << QByteArray() << 200;
    }
    void bearerToken()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        McpConfig config;
        config.requireAuth = true;
        config.token = QString::fromLatin1(token);
        Running r(config);
        QList<QPair<QByteArray, QByteArray>> headers = kJson;
        if (!header.isEmpty()) headers.append({"Authorization", header});
        const HttpAnswer answer = r.post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})", headers);
        QCOMPARE(answer.status, status);
        if (status == 401) {
            // The refusal is a plain error object and no JSON-RPC answer. The WWW-Authenticate
            // header names the expected scheme and must be absent from accepted requests.
            QCOMPARE(answer.body, QByteArray(R"({"error":"Unauthorized: invalid Bearer token"})"));
            QCOMPARE(answer.headers.value("www-authenticate"), QByteArray("Bearer"));
        } else {
            QVERIFY(!answer.headers.contains("www-authenticate"));
        }
    }

    // Opens two streams on one session to show that a list change reaches both and that DELETE
    // closes both.
    void eventStreamCarriesListChangesUntilDelete()
    {
        Running r;
        const QByteArray id = r.initialize();
        EventStream first(r.port(), id);
        EventStream second(r.port(), id);
        QVERIFY(first.waitFor(": connected\n\n"));
        QVERIFY(second.waitFor(": connected\n\n"));
        QVERIFY(first.received.startsWith("HTTP/1.1 200"));
        QVERIFY(first.received.contains("text/event-stream; charset=utf-8"));
        QTRY_COMPARE(r.f.server->session(QString::fromLatin1(id))->streamCount(), 2);

        const HttpAnswer discovered = r.post(
            R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"mlv_discover_tools","arguments":{"query":"zzz"}}})",
            {{"Content-Type", "application/json"}, {"Mcp-Session-Id", id}});
        QCOMPARE(discovered.status, 200);
        // Nothing matched, so nothing changed; a switch of lazy loading does change the list.
        McpConfig lazyOff = r.f.server->config();
        lazyOff.lazyLoading = false;
        waitTask(r.f.server->applyConfig(lazyOff));
        QVERIFY(first.waitFor(McpSession::listChangedFrame()));
        QVERIFY(second.waitFor(McpSession::listChangedFrame()));
        // One frame in total means that the tool call before sent none and the switch of lazy
        // loading sent just one.
        QCOMPARE(first.received.count(McpSession::listChangedFrame()), 1);

        QCOMPARE(exchange(r.port(), "DELETE", "/mcp", {{"Mcp-Session-Id", id}}).status, 200);
        QTRY_COMPARE(first.socket.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(second.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(r.f.server->sessionCount(), 0);
    }

    void pingsReachStreamsAndIdleSessionsAreDropped()
    {
        // The server's clock reads this variable by reference, so adding to it makes sessions age
        // without waiting. It is declared before the server and so outlives it. Pings do not
        // follow it in this test: they have to arrive every 50 ms of real time.
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        McpServerOptions options;
        options.pingInterval = 50ms;
        options.clock = [&now] { return now; };
        Running r({}, options);
        const QByteArray streaming = r.initialize();
        const QByteArray idle = r.initialize();
        EventStream stream(r.port(), streaming);
        QVERIFY(stream.waitFor(": connected\n\n"));
        QVERIFY(stream.waitFor(": ping\n\n"));
        QCOMPARE(r.f.server->sessionCount(), 2);

        // The limit is exclusive. At 1800 s of idle time both sessions stay; at 1801 s the one
        // without a stream goes.
        now += 1800s;
        r.f.server->dropIdleSessions();
        QCOMPARE(r.f.server->sessionCount(), 2);  // not more than the idle time
        now += 1s;
        // Nothing calls dropIdleSessions() this time, so the server has to drop the session by
        // itself.
        QTRY_COMPARE(r.f.server->sessionCount(), 1);
        QVERIFY(r.f.server->session(QString::fromLatin1(streaming)));
        QVERIFY(!r.f.server->session(QString::fromLatin1(idle)));
    }

    // A connected client (a session with an open stream) is never evicted by
    // new sessions; the least recently seen idle one is.
    void theSessionCapSparesConnectedClients()
    {
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        McpServerOptions options;
        options.maxSessions = 3;
        options.clock = [&now] { return now; };
        Running r({}, options);
        // Moves the clock on by the given seconds instead of setting it, so the four sessions
        // below start at 0, 1, 2 and 3 s.
        const auto initializeAt = [&](int seconds) {
            now += std::chrono::seconds(seconds);
            return r.initialize();
        };
        const QByteArray connected = initializeAt(0);
        EventStream stream(r.port(), connected);
        QVERIFY(stream.waitFor(": connected\n\n"));
        const QByteArray older = initializeAt(1);
        const QByteArray newer = initializeAt(1);
        QVERIFY(!older.isEmpty() && !newer.isEmpty());

        // The cap of 3 is reached, so one session must go. The one from 0 s is the oldest but has
        // a stream; of the other two, the one from 1 s goes before the one from 2 s.
        const QByteArray fourth = initializeAt(1);
        QVERIFY(!fourth.isEmpty());
        QCOMPARE(r.f.server->sessionCount(), 3);
        QVERIFY(r.f.server->session(QString::fromLatin1(connected)));
        QVERIFY(!r.f.server->session(QString::fromLatin1(older)));
        QVERIFY(r.f.server->session(QString::fromLatin1(newer)));

        // Every session connected: initializing is refused, nothing is evicted.
        EventStream second(r.port(), newer);
        EventStream third(r.port(), fourth);
        QVERIFY(second.waitFor(": connected\n\n"));
        QVERIFY(third.waitFor(": connected\n\n"));
        const HttpAnswer refused = r.post(initializeBody());
        QCOMPARE(refused.status, 503);
        QCOMPARE(refused.body,
                 QByteArray(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32000,"message":"Too many sessions"}})"));
        QCOMPARE(r.f.server->sessionCount(), 3);
        QCOMPARE(stream.socket.state(), QAbstractSocket::ConnectedState);

        // Once a client goes, its session is the one to give way.
        third.socket.disconnectFromHost();
        // The server notices the closed socket only when events are processed. An initialize sent
        // before the count is 0 would still be refused.
        QTRY_COMPARE(r.f.server->session(QString::fromLatin1(fourth))->streamCount(), 0);
        QVERIFY(!initializeAt(1).isEmpty());
        // This was the most recently created session, yet it goes, because it is the only one
        // without a stream.
        QVERIFY(!r.f.server->session(QString::fromLatin1(fourth)));
        QVERIFY(r.f.server->session(QString::fromLatin1(connected)));
    }

    void sourceChangesNotifyOnlyWithSessions()
    {
        Running r;
        internals(*r.f.app).sources.add(std::make_shared<FakeSource>(QStringLiteral("early")));
        r.f.app->notifyListeners(StateArea::sources);  // no session: nothing to tell, fingerprint kept
        const QByteArray id = r.initialize();
        EventStream stream(r.port(), id);
        QVERIFY(stream.waitFor(": connected\n\n"));
        // No source is added between the two notifications. The second one still sends a frame
        // because the first, having no session to tell, did not record the change as reported.
        r.f.app->notifyListeners(StateArea::sources);
        QVERIFY(stream.waitFor(McpSession::listChangedFrame()));
    }

    // Sessions do not survive a move to another port: the streams are closed and clients have to
    // initialize again.
    void aPortChangeClosesEverySession()
    {
        Running r;
        const QByteArray id = r.initialize();
        EventStream stream(r.port(), id);
        QVERIFY(stream.waitFor(": connected\n\n"));
        McpConfig moved = r.f.server->config();
        moved.port = freeLoopbackPort();
        waitTask(r.f.server->applyConfig(moved));
        QCOMPARE(r.f.server->port(), quint16(moved.port));
        QCOMPARE(r.f.server->sessionCount(), 0);
        QTRY_COMPARE(stream.socket.state(), QAbstractSocket::UnconnectedState);
        // Switching the token sends nothing and needs no restart.
        moved.requireAuth = true;
        moved.token = QStringLiteral("t");
        waitTask(r.f.server->applyConfig(moved));
        // The request carries no Authorization header, so 401 shows that the running server
        // already uses the new token.
        QCOMPARE(exchange(r.port(), "POST", "/mcp", kJson, "{}").status, 401);
    }

    void aTakenPortGivesTheStartFailureText()
    {
        // Port 0 lets the system pick a free port. The listener stays open until the test ends, so
        // the server under test cannot bind that port.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        McpFixture f;
        McpConfig config;
        config.enabled = true;
        config.port = taken.serverPort();
        waitTask(f.server->applyConfig(config));
        QVERIFY(!f.server->listening());
        // Only the prefix with the port is compared, because the reason after the colon can differ
        // between systems.
        QVERIFY(f.server->lastError().startsWith(QStringLiteral("Failed to start on port %1: ").arg(config.port)));
        // Disabling must clear the error, although the port is still taken.
        config.enabled = false;
        waitTask(f.server->applyConfig(config));
        QVERIFY(f.server->lastError().isEmpty());
    }
};

// Sockets and timers need an event loop but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMcpTransport)
#include "tst_transport.moc"
