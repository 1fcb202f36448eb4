#include <QNetworkReply>
#include <QTest>
#include <memory>

#include "net/http_client.h"
#include "support/http_test_server.h"
#include "support/temp_env.h"

namespace {

// Waits for the reply and returns its body.
QByteArray fetch(QNetworkAccessManager* client, QNetworkRequest request)
{
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) return "timed out";
    return reply->readAll();
}

}  // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { net::installHttpOverrides(std::nullopt); }

    void sendsTheUserAgentAndConnectsDirectly()
    {
        HttpTestServer origin;
        origin.route("/hello", HttpTestResponse::ok("hi"));
        // The environment alone does not route clients: only what start-up installed counts.
        ScopedEnv env("http_proxy", "http://127.0.0.1:9");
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
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Browser/1.0"));

        QCOMPARE(fetch(client.get(), request), QByteArray("hi"));
        QCOMPARE(origin.requests().first().header("User-Agent"), QByteArray("Browser/1.0"));
    }

    void routesRequestsThroughTheProxyFromTheEnvironment()
    {
        HttpTestServer proxyServer;
        proxyServer.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok("via proxy"); });
        ScopedEnv env("http_proxy", proxyServer.url(QString()).toUtf8());
        ScopedEnv noProxy("no_proxy", "");
        const std::optional<net::HttpProxy> proxy = net::HttpProxy::fromEnv();
        QVERIFY(proxy);
        net::installHttpOverrides(proxy);
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        const QUrl remote(QStringLiteral("http://music.melvanto.test/track?id=7"));
        QCOMPARE(fetch(client.get(), QNetworkRequest(remote)), QByteArray("via proxy"));
        QCOMPARE(proxyServer.requestCount(), 1);
        const HttpTestRequest seen = proxyServer.requests().first();
        QCOMPARE(seen.target, QByteArray("http://music.melvanto.test/track?id=7"));
        QCOMPARE(seen.header("User-Agent"), QByteArray("Melvanto"));
    }

    void loopbackBypassesTheProxy()
    {
        HttpTestServer proxyServer;
        proxyServer.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok("via proxy"); });
        HttpTestServer origin;
        origin.route("/direct", HttpTestResponse::ok("direct"));
        net::installHttpOverrides(net::HttpProxy(QStringLiteral("127.0.0.1"), proxyServer.port()));
        std::unique_ptr<QNetworkAccessManager> client(net::createHttpClient());

        QCOMPARE(fetch(client.get(), QNetworkRequest(QUrl(origin.url(QStringLiteral("/direct"))))),
                 QByteArray("direct"));
        QCOMPARE(origin.requestCount(), 1);
        QCOMPARE(proxyServer.requestCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
