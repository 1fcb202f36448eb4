/*
 * Sends real HTTP requests through the clients made by net::createHttpClient() to small servers on
 * this computer, and checks the User-Agent header, the choice of proxy and the handling of
 * redirects. One server plays the origin and, where needed, another plays the proxy; their request
 * counts show which way a request went. The proxy setting is shared by the whole process, so tests
 * that need a certain one install it before they create the client, and it is reset after each
 * test.
 */
#include <QNetworkReply>
#include <QTest>
#include <memory>

#include "net/http_client.h"
#include "support/http_test_server.h"
#include "support/loopback_name.h"
#include "support/temp_env.h"

namespace {

// Waits for the reply and returns its body.
QByteArray fetch(QNetworkAccessManager* client, QNetworkRequest request)
{
    // The reply is owned here and deleted on return, before the caller's client goes away. Waiting
    // with qWaitFor() keeps the event loop running, which the reply needs in order to make
    // progress.
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    // After ten seconds the text "timed out" comes back as the body, so the caller's comparison
    // fails with a readable value instead of hanging.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return "timed out";
    return reply->readAll();
}

}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    // Runs after a failed test as well, so a proxy installed by one test does not reach the
    // clients of the next.
    void cleanup() { net::installHttpOverrides(std::nullopt); }

    void sendsTheUserAgentAndConnectsDirectly()
    {
        HttpTestServer origin;
        origin.route("/hello", HttpTestResponse::ok("hi"));
        // The environment alone does not route clients: only what start-up installed counts.
        ScopedEnv env("http_proxy", "http://127.0.0.1:9");
        // With nothing installed, the variable set above must have no effect. A client that
        // followed it would go to port 9 and not to the origin, and the count of 1 below would not
        // be reached.
        net::installHttpOverrides(std::nullopt);
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        QCOMPARE(fetch(client.get(), QNetworkRequest(QUrl(origin.url(QStringLiteral("/hello"))))), QByteArray("hi"));
        QCOMPARE(origin.requestCount(), 1);
        QCOMPARE(origin.requests().first().header("User-Agent"), QByteArray("Melvanto"));
    }

    void keepsAUserAgentTheRequestSets()
    {
        HttpTestServer origin;
        origin.route("/hello", HttpTestResponse::ok("hi"));
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());
        QNetworkRequest request(QUrl(origin.url(QStringLiteral("/hello"))));
        // The client's own "Melvanto" is only a default; a value already on the request wins.
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Browser/1.0"));

        QCOMPARE(fetch(client.get(), request), QByteArray("hi"));
        QCOMPARE(origin.requests().first().header("User-Agent"), QByteArray("Browser/1.0"));
    }

    void routesRequestsThroughTheProxyFromTheEnvironment()
    {
        HttpTestServer proxyServer;
        proxyServer.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok("via proxy"); });
        ScopedEnv env("http_proxy", proxyServer.url(QString()).toUtf8());
        // Set to empty so that exceptions from the environment of the machine running the test
        // cannot send the request past the proxy.
        ScopedEnv noProxy("no_proxy", "");
        const std::optional<net::HttpProxy> proxy = net::HttpProxy::fromEnv();
        QVERIFY(proxy);
        net::installHttpOverrides(proxy);
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        // The host need not exist: the client hands the request to the proxy without looking up
        // the name.
        const QUrl remote(QStringLiteral("http://music.melvanto.test/track?id=7"));
        QCOMPARE(fetch(client.get(), QNetworkRequest(remote)), QByteArray("via proxy"));
        QCOMPARE(proxyServer.requestCount(), 1);
        const HttpTestRequest seen = proxyServer.requests().first();
        // A request to a proxy carries the whole address in its request line, not just
        // "/track?id=7". This shows that the client really spoke to a proxy.
        QCOMPARE(seen.target, QByteArray("http://music.melvanto.test/track?id=7"));
        QCOMPARE(seen.header("User-Agent"), QByteArray("Melvanto"));
    }

    void loopbackBypassesTheProxy()
    {
        HttpTestServer proxyServer;
        proxyServer.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok("via proxy"); });
        HttpTestServer origin;
        origin.route("/direct", HttpTestResponse::ok("direct"));
        // No exceptions are passed, so the direct connection to the origin comes from the built-in
        // rule for loopback addresses alone.
        net::installHttpOverrides(net::HttpProxy(QStringLiteral("127.0.0.1"), proxyServer.port()));
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        QCOMPARE(fetch(client.get(), QNetworkRequest(QUrl(origin.url(QStringLiteral("/direct"))))),
                 QByteArray("direct"));
        QCOMPARE(origin.requestCount(), 1);
        QCOMPARE(proxyServer.requestCount(), 0);
    }

    // An address from elsewhere (a cover a plug-in names) never leads to a
    // server on this computer by a redirect; other redirects are followed.
    // The remote hosts are answered by a proxy.
    void redirectsNeverLeadFromElsewhereToThisComputer_data()
    {
        QTest::addColumn<QString>("start");     // "ORIGIN": the server on this computer
        QTest::addColumn<QString>("location");  // "PORT": its port, "NAME": a name of this computer
        QTest::addColumn<QByteArray>("body");   // "" when the redirect is refused
        QTest::newRow("to 127.0.0.1") << "http://covers.melvanto.test/a"
                                      << "http://127.0.0.1:PORT/secret" << QByteArray();
        QTest::newRow("to localhost") << "http://covers.melvanto.test/a"
                                      << "http://localhost:PORT/secret" << QByteArray();
        QTest::newRow("to 0.0.0.0") << "http://covers.melvanto.test/a"
                                    << "http://0.0.0.0:PORT/secret" << QByteArray();
        QTest::newRow("to a name of this computer") << "http://covers.melvanto.test/a"
                                                    << "http://NAME:PORT/secret" << QByteArray();
        QTest::newRow("to another host") << "http://covers.melvanto.test/a"
                                         << "http://203.0.113.5/elsewhere" << QByteArray("elsewhere");
        // The start is already on this computer, so the same target that is refused above is
        // followed here.
        QTest::newRow("within this computer") << "ORIGIN/start"
                                              << "http://127.0.0.1:PORT/secret" << QByteArray("secret");
    }
    void redirectsNeverLeadFromElsewhereToThisComputer()
    {
        QFETCH(QString, start);
        QFETCH(QString, location);
        QFETCH(QByteArray, body);
        const QString name = loopbackName();
        // Skips only the row that needs such a name; the other rows run on every machine.
        if (location.contains("NAME") && name.isEmpty())
            QSKIP("no name of this computer besides localhost in /etc/hosts");
        HttpTestServer origin;
        origin.route("/secret", HttpTestResponse::ok("secret"));
        // The port is known only once the origin is running, so the row's text is completed here,
        // after the server is created.
        location.replace("PORT", QString::number(origin.port())).replace("NAME", name);
        // One redirect serves both starts: the origin sends it for /start, and the proxy sends it
        // for everything that does not end in "/elsewhere".
        HttpTestResponse redirect = HttpTestResponse::withStatus(302);
        redirect.headers.append({"Location", location.toUtf8()});
        origin.route("/start", redirect);
        HttpTestServer proxyServer;
        // The handler refers to the local redirect, which is declared earlier and therefore
        // outlives the proxy server.
        proxyServer.setHandler([&](const HttpTestRequest& request) {
            return request.target.endsWith("/elsewhere") ? HttpTestResponse::ok("elsewhere") : redirect;
        });
        net::installHttpOverrides(net::HttpProxy(QStringLiteral("127.0.0.1"), proxyServer.port()));
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        // Turns "ORIGIN/start" into the origin's address followed by "/start"; the remote
        // addresses contain no "ORIGIN" and stay unchanged.
        const QUrl address(start.replace("ORIGIN", origin.url(QString())));
        QCOMPARE(fetch(client.get(), QNetworkRequest(address)), body);
        // The body alone would not prove a refusal, since a request could be sent and its answer
        // dropped. The count shows that /secret was not asked for at all.
        QCOMPARE(origin.requestCount("/secret"), body == "secret" ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
