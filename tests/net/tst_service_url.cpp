/*
 * Checks how a host setting becomes a service address and which addresses pass as usable. Qt Test
 * runs each slot once per row of the matching _data slot, and QFETCH reads the row's columns by
 * name and type. The two tables meet in the first test, where each address that is built must also
 * pass the check of the second.
 */
#include <QTest>

#include "net/service_url.h"

// The addresses of the program's own services come from host settings.
class TestServiceUrl : public QObject {
    Q_OBJECT

private slots:
    void addressFromHostSetting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");  // "": no address
        QTest::newRow("name") << "collect.example.com"
                              << "https://collect.example.com/mp/collect";
        QTest::newRow("name and port") << "collect.example.com:8443"
                                       << "https://collect.example.com:8443/mp/collect";
        // Blanks are trimmed, so a padded setting gives the same address as the plain name.
        QTest::newRow("blanks around") << " collect.example.com "
                                       << "https://collect.example.com/mp/collect";
        QTest::newRow("loopback v4") << "127.0.0.1:5000"
                                     << "http://127.0.0.1:5000/mp/collect";
        QTest::newRow("localhost") << "localhost:5000"
                                   << "http://localhost:5000/mp/collect";
        // The brackets keep the colons of the v6 address apart from the one before the port.
        QTest::newRow("loopback v6") << "[::1]:5000"
                                     << "http://[::1]:5000/mp/collect";
        // Only loopback hosts get http; a private network address is still another machine.
        QTest::newRow("private address stays https") << "192.168.1.2"
                                                     << "https://192.168.1.2/mp/collect";
        QTest::newRow("empty") << ""
                               << "";
        // A setting may hold a host and port only; a path, user or query gives no address instead
        // of being cut off.
        QTest::newRow("with a path") << "evil.example/x"
                                     << "";
        QTest::newRow("with a user") << "user@collect.example.com"
                                     << "";
        QTest::newRow("with a query") << "collect.example.com?a=b"
                                      << "";
        QTest::newRow("bad port") << "collect.example.com:http"
                                  << "";
    }

    void addressFromHostSetting()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        const QUrl made = net::serviceUrl(host, QStringLiteral("/mp/collect"));
        QCOMPARE(made.toString(), url);
        // Rows without an address stop here, since isServiceUrl is false for an empty URL.
        if (!url.isEmpty()) QVERIFY(net::isServiceUrl(made));
    }

    void serviceAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://github.com/a/b" << true;
        QTest::newRow("http far away") << "http://github.com/a/b" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:80/a" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    void serviceAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, usable);
        QCOMPARE(net::isServiceUrl(QUrl(url)), usable);
    }
};

QTEST_MAIN(TestServiceUrl)
#include "tst_service_url.moc"
