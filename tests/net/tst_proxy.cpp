/*
 * Checks how HttpProxy is read from environment variables and JSON, how it decides between the
 * proxy and a direct connection, and how it is written back as an address or JSON. Most tests are
 * tables: a _data function lists the rows and the function of the same name runs once for each.
 * ProxyEnv gives the environment tests a known set of variables, whatever the machine has set. The
 * last test depends on a value kept for the whole process, so it needs the first call of
 * net::systemProxy() to be its own.
 */
#include <QTest>

#include "core/errors.h"
#include "net/proxy.h"
#include "support/temp_env.h"

using net::HttpProxy;

namespace {

// Both spellings of each name are listed, since a variable left over from the machine in either
// one could change a result.
const char* const kVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                  "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

// Clears every proxy variable, then sets the given "NAME=value" pairs.
class ProxyEnv {
public:
    // Goes through every known variable, not through the assignments, so those without an
    // assignment are unset. An assignment for a name outside kVariables is ignored, and of two for
    // the same name the last one counts.
    explicit ProxyEnv(const QStringList& assignments)
    {
        for (const char* name : kVariables) {
            // The equals sign belongs to the prefix, so a name matches only as a whole. The
            // comparison is case-sensitive, which keeps "http_proxy" and "HTTP_PROXY" apart.
            const QString prefix = QString::fromLatin1(name) + u'=';
            QByteArray value;  // null: unset
            for (const QString& assignment : assignments) {
                // Starting from a non-null empty array keeps "set to nothing" apart from "unset".
                // For "no_proxy=" the rest is empty, yet the value must not be null, because the
                // row "an empty no_proxy counts as set" depends on the difference.
                if (assignment.startsWith(prefix)) value = QByteArray("") + assignment.mid(prefix.size()).toUtf8();
            }
            scoped_.emplace_back(std::make_unique<ScopedEnv>(name, value));
        }
    }

private:
    // Holds one entry for each variable, so the settings last as long as this object. The pointers
    // let the vector grow without moving a ScopedEnv.
    std::vector<std::unique_ptr<ScopedEnv>> scoped_;
};

}  // namespace

class TestProxy : public QObject {
    Q_OBJECT

private slots:
    void readsTheFirstUsableVariable_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QStringList>("exceptions");

        // Where found is false the test returns early, so the host, port and exceptions in such
        // rows are not compared.
        QTest::newRow("nothing set") << QStringList{} << false << "" << 0 << QStringList{};
        // An unusable value does not end the search: the https address is passed over and the next
        // variable is tried.
        QTest::newRow("https scheme skipped for the next variable")
            << QStringList{"https_proxy=https://secure.example:443", "HTTP_PROXY=http://plain.example:8080"} << true
            << "plain.example" << 8080 << QStringList{};
        // The assignments are listed in another order than the one expected, and the ports 1, 2
        // and 3 tell them apart. Port 3 shows that HTTPS_PROXY is asked before the other two.
        QTest::newRow("order of the variables")
            << QStringList{"ALL_PROXY=http://all.example:1", "http_proxy=http://http.example:2",
                           "HTTPS_PROXY=http://https.example:3"}
            << true << "https.example" << 3 << QStringList{};
        QTest::newRow("no port means 80")
            << QStringList{"http_proxy=http://proxy.example"} << true << "proxy.example" << 80 << QStringList{};
        // An address without a scheme is accepted if it starts with two slashes; the row "bare
        // host and port skipped" shows that the slashes are required.
        QTest::newRow("two slashes and a host")
            << QStringList{"all_proxy=//10.0.0.5:3128"} << true << "10.0.0.5" << 3128 << QStringList{};
        QTest::newRow("socks skipped") << QStringList{"ALL_PROXY=socks5://s.example:1080"} << false << "" << 0
                                       << QStringList{};
        QTest::newRow("bare host and port skipped")
            << QStringList{"http_proxy=proxy.example:3128"} << false << "" << 0 << QStringList{};
        // 99999 is above the highest port, 65535. The whole variable is skipped, not just its
        // port, so host and port both come from HTTP_PROXY.
        QTest::newRow("bad port skipped")
            << QStringList{"http_proxy=http://p.example:99999", "HTTP_PROXY=http://q.example:81"} << true << "q.example"
            << 81 << QStringList{};
        // The list is split at commas, the pieces are trimmed and empty ones dropped. A leading
        // dot becomes a wildcard: " .corp.example" turns into "*.corp.example", while the network
        // and the plain name stay as they are.
        QTest::newRow("no_proxy pieces") << QStringList{"http_proxy=http://p.example:8",
                                                        "no_proxy= .corp.example, ,10.0.0.0/8 ,intranet,"}
                                         << true << "p.example" << 8
                                         << QStringList{"*.corp.example", "10.0.0.0/8", "intranet"};
        QTest::newRow("NO_PROXY when no_proxy is unset")
            << QStringList{"http_proxy=http://p.example:8", "NO_PROXY=intranet"} << true << "p.example" << 8
            << QStringList{"intranet"};
        // NO_PROXY is consulted only when no_proxy is unset. Here no_proxy exists but is empty, so
        // "intranet" is not taken over and the list stays empty.
        QTest::newRow("an empty no_proxy counts as set")
            << QStringList{"http_proxy=http://p.example:8", "no_proxy=", "NO_PROXY=intranet"} << true << "p.example"
            << 8 << QStringList{};
    }

    void readsTheFirstUsableVariable()
    {
        QFETCH(QStringList, env);
        QFETCH(bool, found);
        // Must stay in scope while fromEnv() reads the variables, so it is a named object and not
        // a temporary.
        ProxyEnv scoped(env);
        const std::optional<HttpProxy> proxy = HttpProxy::fromEnv();
        QCOMPARE(proxy.has_value(), found);
        if (!found) return;
        QTEST(proxy->host, "host");
        QTEST(proxy->port, "port");
        QTEST(proxy->exceptions, "exceptions");
    }

    void bypassDecision_data()
    {
        QTest::addColumn<QStringList>("exceptions");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("bypass");

        // The rows with an empty list test the built-in rules: localhost in any case, the IPv6
        // loopback, names ending in .local and addresses starting with 127 go direct.
        QTest::newRow("localhost") << QStringList{} << "localhost" << true;
        QTest::newRow("localhost in capitals") << QStringList{} << "LocalHost" << true;
        QTest::newRow("IPv6 loopback") << QStringList{} << "::1" << true;
        QTest::newRow(".local host") << QStringList{} << "printer.local" << true;
        QTest::newRow("127 network") << QStringList{} << "127.4.5.6" << true;
        // One above the 127 network in the first part, so it marks the upper edge of the loopback
        // rule.
        QTest::newRow("other address") << QStringList{} << "128.0.0.1" << false;
        QTest::newRow("other name") << QStringList{} << "music.example" << false;

        // The wildcard stands for at least one label and its dot. "a.corp.example" ends in
        // ".corp.example" and matches; "corp.example" and "notcorp.example" lack that ending.
        const QStringList domain{"*.corp.example"};
        QTest::newRow("below the domain") << domain << "a.corp.example" << true;
        QTest::newRow("deeper below the domain") << domain << "a.b.corp.example" << true;
        QTest::newRow("not the domain itself") << domain << "corp.example" << false;
        QTest::newRow("not a name that merely ends alike") << domain << "notcorp.example" << false;

        // Here the entry goes straight to the constructor, without the trimming done for the
        // environment, so the comparison itself has to cope with blanks and capitals on both
        // sides.
        QTest::newRow("exact name, entry trimmed and lowered") << QStringList{" Intranet "} << "INTRANET" << true;
        QTest::newRow("exact address") << QStringList{"10.1.2.3"} << "10.1.2.3" << true;

        const QStringList ten{"10.0.0.0/8"};
        QTest::newRow("inside /8") << ten << "10.1.2.3" << true;
        QTest::newRow("outside /8") << ten << "11.1.2.3" << false;
        QTest::newRow("a name never matches a network") << ten << "ten.example" << false;
        // A /12 fixes the first byte and the upper four bits of the second. 31 & 240 is 16, as in
        // the network, so 172.31 is inside; 32 & 240 is 32, so 172.32 is outside.
        QTest::newRow("/12 inside") << QStringList{"172.16.0.0/12"} << "172.31.255.1" << true;
        QTest::newRow("/12 outside") << QStringList{"172.16.0.0/12"} << "172.32.0.1" << false;
        QTest::newRow("/32 exact") << QStringList{"192.0.2.7/32"} << "192.0.2.7" << true;
        QTest::newRow("/32 neighbour") << QStringList{"192.0.2.7/32"} << "192.0.2.6" << false;
        // With no fixed bits, every valid IPv4 address matches. This is the edge to watch when
        // changing the mask: shifting a 32-bit value by 32 is undefined in C++.
        QTest::newRow("/0 matches every address") << QStringList{"0.0.0.0/0"} << "203.0.113.9" << true;
        QTest::newRow("prefix 33 never matches") << QStringList{"10.0.0.0/33"} << "10.1.2.3" << false;
        QTest::newRow("three-part network never matches") << QStringList{"10.0.0/8"} << "10.1.2.3" << false;
        QTest::newRow("two slashes never match") << QStringList{"10.0.0.0/8/1"} << "10.1.2.3" << false;
        // The /0 network accepts any valid address, so only the check of the address itself can
        // make this row and the next one fail to match.
        QTest::newRow("part above 255 is no address") << QStringList{"0.0.0.0/0"} << "256.1.1.1" << false;
        QTest::newRow("five parts is no address") << QStringList{"0.0.0.0/0"} << "1.2.3.4.5" << false;
        // Entries that do not match, even an empty one, must not stop the search before the last
        // entry is reached.
        QTest::newRow("later entry matches")
            << QStringList{"", "x.example", "*.corp.example", "10.0.0.0/8"} << "10.9.9.9" << true;
    }

    void bypassDecision()
    {
        QFETCH(QStringList, exceptions);
        QFETCH(QString, host);
        QFETCH(bool, bypass);
        const HttpProxy proxy(QStringLiteral("proxy.example"), 3128, exceptions);
        QCOMPARE(proxy.bypass(host), bypass);
        const QUrl uri(QStringLiteral("http://placeholder/path"));
        QUrl target = uri;
        // QUrl may refuse a host or change its spelling, for example "LocalHost" becomes
        // "localhost". findProxy() is compared only if the URL still holds the same host apart
        // from case; bypass() above is checked for every row.
        target.setHost(host);
        if (target.isValid() && target.host() == host.toLower())
            QCOMPARE(proxy.findProxy(target),
                     bypass ? QStringLiteral("DIRECT") : QStringLiteral("PROXY proxy.example:3128"));
    }

    void ipv4_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        QTest::newRow("plain") << "1.2.3.4" << true << quint32(0x01020304);
        QTest::newRow("highest") << "255.255.255.255" << true << quint32(0xFFFFFFFF);
        QTest::newRow("zero") << "0.0.0.0" << true << quint32(0);
        // Rejected rather than cut down to a byte, which would turn 256 into 0 and yield a
        // different but valid address.
        QTest::newRow("part above 255") << "1.2.3.256" << false << quint32(0);
        QTest::newRow("three parts") << "1.2.3" << false << quint32(0);
        QTest::newRow("five parts") << "1.2.3.4.5" << false << quint32(0);
        QTest::newRow("empty part") << "1..3.4" << false << quint32(0);
        QTest::newRow("letters") << "a.b.c.d" << false << quint32(0);
        QTest::newRow("negative") << "1.2.-3.4" << false << quint32(0);
    }

    void ipv4()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<quint32> value = HttpProxy::ipv4(text);
        QCOMPARE(value.has_value(), valid);
        // Rows that are not valid return nullopt, so their value column is not looked at.
        if (valid) QTEST(*value, "value");
    }

    void urlForms()
    {
        QCOMPARE(HttpProxy(QStringLiteral("proxy.example"), 3128).url(), QStringLiteral("http://proxy.example:3128"));
        QCOMPARE(HttpProxy(QStringLiteral("proxy.example"), 3128).toString(),
                 QStringLiteral("http://proxy.example:3128"));
        // The brackets keep the colons of an IPv6 address apart from the colon before the port.
        // The stored host has none; url() adds them.
        QCOMPARE(HttpProxy(QStringLiteral("::1"), 8080).url(), QStringLiteral("http://[::1]:8080"));
    }

    void jsonRoundTrip()
    {
        const HttpProxy proxy(QStringLiteral("proxy.example"), 3128,
                              {QStringLiteral("*.corp.example"), QStringLiteral("10.0.0.0/8")});
        const Json value = proxy.toJson();
        // Compares the written text, so the order host, port, exceptions and the compact form
        // without blanks are part of what is expected.
        QCOMPARE(QString::fromStdString(value.dump()),
                 QStringLiteral("{\"host\":\"proxy.example\",\"port\":3128,"
                                "\"exceptions\":[\"*.corp.example\",\"10.0.0.0/8\"]}"));
        const std::optional<HttpProxy> back = HttpProxy::fromJson(value);
        QVERIFY(back);
        QCOMPARE(*back, proxy);
        // An empty list of exceptions has to survive the round trip as an empty list; the key is
        // still written, because fromJson() rejects an object without it.
        QCOMPARE(HttpProxy::fromJson(HttpProxy(QStringLiteral("p"), 1).toJson())->exceptions, QStringList{});
    }

    // Two kinds of bad input are told apart. A value that is not an object gives nullopt; an
    // object with a missing member or one of the wrong type throws ArgumentError.
    void fromJsonRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("throws");
        QTest::newRow("null") << "null" << false;
        QTest::newRow("list") << "[\"p\",1]" << false;
        QTest::newRow("text") << "\"http://p:1\"" << false;
        QTest::newRow("port as text") << "{\"host\":\"p\",\"port\":\"1\",\"exceptions\":[]}" << true;
        // A port with a fraction is refused, not rounded or cut to 1.
        QTest::newRow("port as real") << "{\"host\":\"p\",\"port\":1.5,\"exceptions\":[]}" << true;
        QTest::newRow("host missing") << "{\"port\":1,\"exceptions\":[]}" << true;
        QTest::newRow("exception not text") << "{\"host\":\"p\",\"port\":1,\"exceptions\":[1]}" << true;
        QTest::newRow("exceptions missing") << "{\"host\":\"p\",\"port\":1}" << true;
    }

    void fromJsonRejects()
    {
        QFETCH(QString, text);
        QFETCH(bool, throws);
        // Each text is well-formed JSON, so the parser accepts it and the outcome is decided by
        // fromJson() alone.
        const Json value = json::parse(text.toUtf8());
        if (throws) {
            QVERIFY_THROWS_EXCEPTION(ArgumentError, HttpProxy::fromJson(value));
        } else {
            QVERIFY(!HttpProxy::fromJson(value).has_value());
        }
    }

    // systemProxy() keeps its first result for the rest of the process. A call added to a test
    // that runs earlier in this program would fix another value and break this one.
    void systemProxyIsReadOnce()
    {
        // Declared outside the block so that the result outlives the environment it was read from.
        std::optional<HttpProxy> first;
        {
            ProxyEnv scoped({"http_proxy=http://once.example:3128"});
            first = net::systemProxy();
        }
        // A different proxy is set now, so a second reading of the environment would give
        // other.example and the last comparison would fail.
        ProxyEnv changed({"http_proxy=http://other.example:1"});
        QVERIFY(first);
        // Without this check, two equal but wrong results would pass the final comparison.
        QCOMPARE(first->host, QStringLiteral("once.example"));
        QCOMPARE(net::systemProxy(), first);
    }
};

QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
