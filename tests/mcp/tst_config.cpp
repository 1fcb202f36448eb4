/*
 * Checks McpConfig as a plain value, with no server running: reading from JSON, writing back,
 * changed copies, new tokens and the snippets for clients. Reading is lenient, so input of the
 * wrong type falls back to the default of its field and a port outside 1024 to 65535 moves to the
 * nearer bound. copyWith applies the same bounds to the port. The snippets derive from port,
 * requireAuth and token together.
 */
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include "state/mcp_config.h"

class TestMcpConfig : public QObject {
    Q_OBJECT

private slots:
    // Each row lists all four expected values, so it also shows that one bad field leaves the
    // others at their defaults: 18888, off, lazy loading on, no token.
    void readsLeniently_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("lazyLoading");
        QTest::addColumn<QString>("token");
        QTest::newRow("not an object") << "[1]" << 18888 << false << true << "";
        QTest::newRow("empty") << "{}" << 18888 << false << true << "";
        // Text is accepted for the port: "80" is read as 80 and then raised to 1024. Text that is
        // no number, as in "abc", gives the default and not a bound.
        QTest::newRow("port text below range") << R"({"port":"80"})" << 1024 << false << true << "";
        QTest::newRow("port above range") << R"({"port":70000})" << 65535 << false << true << "";
        QTest::newRow("port unparsable") << R"({"port":"abc"})" << 18888 << false << true << "";
        // The fraction is cut off, not rounded: 20000.9 gives 20000.
        QTest::newRow("port real") << R"({"port":20000.9})" << 20000 << false << true << "";
        QTest::newRow("port null") << R"({"port":null})" << 18888 << false << true << "";
        // Unlike the port, a switch does not accept text: "true" in quotes leaves it off.
        QTest::newRow("enabled text") << R"({"enabled":"true"})" << 18888 << false << true << "";
        QTest::newRow("enabled") << R"({"enabled":true})" << 18888 << true << true << "";
        QTest::newRow("lazy null") << R"({"lazyLoading":null})" << 18888 << false << true << "";
        QTest::newRow("lazy false") << R"({"lazyLoading":false})" << 18888 << false << false << "";
        QTest::newRow("token number") << R"({"token":5})" << 18888 << false << true << "";
        QTest::newRow("token") << R"({"token":"abc"})" << 18888 << false << true << "abc";
    }
    void readsLeniently()
    {
        QFETCH(QString, input);
        // This parse throws on malformed text, so every row has to be valid JSON, even the one
        // that is not an object.
        const McpConfig config = McpConfig::fromJson(Json::parse(input.toStdString()));
        QTEST(config.port, "port");
        QTEST(config.enabled, "enabled");
        QTEST(config.lazyLoading, "lazyLoading");
        QTEST(config.token, "token");
    }

    void writesKeysInOrderAndReadsBack()
    {
        McpConfig config;
        config.enabled = true;
        config.port = 20000;
        config.token = QStringLiteral("t");
        // Compared as text because the order of the keys is part of what is checked. Fields left
        // at their defaults are written too.
        QCOMPARE(
            QString::fromStdString(config.toJson().dump()),
            QStringLiteral(
                R"({"enabled":true,"port":20000,"lazyLoading":true,"readOnly":false,"requireAuth":false,"token":"t"})"));
        QCOMPARE(McpConfig::fromJson(config.toJson()), config);
        // Equal configs must have equal hashes, or a lookup by config in a hash would miss.
        QCOMPARE(qHash(McpConfig::fromJson(config.toJson())), qHash(config));
    }

    void copyWithClampsAndKeeps()
    {
        const McpConfig base;
        QCOMPARE(base.copyWith(), base);
        // The bounds hold for copies as well: 80 becomes 1024 and 99999 becomes 65535.
        QCOMPARE(base.copyWith({.port = 80}).port, 1024);
        QCOMPARE(base.copyWith({.port = 99999}).port, 65535);
        // Fields not named here keep the value of base, as the port shows below. The named ones
        // must stand in the order of their declaration, or this does not compile.
        const McpConfig changed = base.copyWith({.readOnly = true, .token = QStringLiteral("x")});
        QVERIFY(changed.readOnly);
        QCOMPARE(changed.token, QStringLiteral("x"));
        QCOMPARE(changed.port, base.port);
        QVERIFY(!(changed == base));
    }

    void generatesHexTokens()
    {
        const QString a = McpConfig::generateToken();
        const QString b = McpConfig::generateToken();
        // 32 lowercase hex digits, that is 16 bytes; a capital letter would already fail.
        static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
        QVERIFY(hex32.match(a).hasMatch());
        QVERIFY(hex32.match(b).hasMatch());
        QVERIFY(a != b);
    }

    // The token enters a snippet only when authorization is on and the token is not empty. The
    // last row has a token set aside while authorization is off.
    void clientSnippets_data()
    {
        QTest::addColumn<bool>("requireAuth");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("carriesToken");
        QTest::newRow("auth with token") << true << "abc" << true;
        QTest::newRow("auth without token") << true << "" << false;
        QTest::newRow("token without auth") << false << "abc" << false;
    }
    void clientSnippets()
    {
        QFETCH(bool, requireAuth);
        QFETCH(QString, token);
        QFETCH(bool, carriesToken);
        McpConfig config;
        // Not the default port, so a snippet that ignored the setting would show up.
        config.port = 20001;
        config.requireAuth = requireAuth;
        config.token = token;
        QCOMPARE(config.endpointUrl(), QStringLiteral("http://127.0.0.1:20001/mcp"));

        const Json http = Json::parse(config.httpClientConfigJson().toStdString());
        const Json& server = http["mcpServers"]["melvanto"];
        QCOMPARE(server["url"].get<std::string>(), std::string("http://127.0.0.1:20001/mcp"));
        // Without a token the headers key is missing altogether, rather than holding an empty
        // value.
        QCOMPARE(server.contains("headers"), carriesToken);
        if (carriesToken) QCOMPARE(server["headers"]["Authorization"].get<std::string>(), std::string("Bearer abc"));
        // The snippet is indented by two spaces; parsing it, as above, would not notice if it came
        // on one line.
        QVERIFY(config.httpClientConfigJson().contains(QStringLiteral("\n  \"mcpServers\"")));

        const Json stdio = Json::parse(config.stdioBridgeConfigJson().toStdString());
        const Json& bridge = stdio["mcpServers"]["melvanto"];
        // The command comes first. Sorted keys would put "args" before it, so this also depends on
        // Json keeping the order of insertion.
        QCOMPARE(bridge.begin().key(), std::string("command"));
        QCOMPARE(QString::fromStdString(bridge["command"].get<std::string>()),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/bin/mlv_mcp_bridge"));
        // Every argument must be a string, the port included: a number in the list would make this
        // conversion throw.
        std::vector<std::string> args = bridge["args"].get<std::vector<std::string>>();
        std::vector<std::string> expected{"--port", "20001"};
        if (carriesToken) {
            expected.push_back("--token");
            expected.push_back("abc");
        }
        QCOMPARE(args, expected);
    }
};

QTEST_GUILESS_MAIN(TestMcpConfig)
#include "tst_config.moc"
