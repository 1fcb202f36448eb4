#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <optional>

#include "cache/audio_cache.h"
#include "cache/image_cache.h"
#include "cache/image_cache_errors.h"
#include "core/errors.h"
#include "music/mpv_player.h"
#include "music/player.h"
#include "net/host_lookup.h"
#include "net/reach_registry.h"
#include "net/stream_gate.h"
#include "plugin/network_permission.h"
#include "support/http_test_server.h"
#include "support/loopback_name.h"
#include "support/tagged_audio.h"
#include "support/task_outcome.h"
#include "support/task_wait.h"
#include "support/test_certificate.h"

// The covers, the audio cache's copies and the streams a plug-in names are
// fetched by the program on its behalf: every hop of such a fetch (each
// redirect, playlist entry and media segment) keeps to the plug-in's network
// permission, at the address its name resolves to and at its port. Every
// host here is on the loopback interface; the other 127.0.0.x addresses
// stand for other hosts, named through the tests' hosts table:
//   media.test, secure.test  127.0.0.2  the plug-in's server (secure.test: https)
//   other.test               127.0.0.3  another host
//   refused.test             127.0.0.4  a host outside the permission
//   cdn.test                 127.0.0.5  a name that resolves to this computer

namespace permission_hops {

using namespace std::chrono_literals;

const QString kOwner = QStringLiteral("hops");
const QByteArray kToken = "secret-of-the-plugin";
constexpr int kEventTimeoutMs = 20000;

const QHostAddress kMediaAddress(QStringLiteral("127.0.0.2"));
const QHostAddress kOtherAddress(QStringLiteral("127.0.0.3"));
const QHostAddress kRefusedAddress(QStringLiteral("127.0.0.4"));
const QHostAddress kCdnAddress(QStringLiteral("127.0.0.5"));

QByteArray audioBytes() { return fixture::silentMp3(3000); }

// One certificate for the process: the trust store finds a certificate by
// its name, so a second one of the same name would not be believed.
const TestCertificate& secureCertificate()
{
    static const TestCertificate certificate = [] {
        TestCertificate made = TestCertificate::make({QStringLiteral("secure.test")});
        made.trustInThisProcess();
        return made;
    }();
    return certificate;
}

// A permission of a plug-in that declares these host patterns.
net::ReachPtr permissionOf(const QStringList& patterns)
{
    plugin::PluginManifest manifest;
    manifest.network = patterns;
    return std::make_shared<const plugin::NetworkPermission>(manifest, false, QMap<QString, QString>{});
}

// The address that leads through the origins in turn: each redirects to the
// next ("/to/<next address>"), the last answers ("/end").
QString chainUrl(const QStringList& origins, qsizetype from = 0)
{
    if (from == origins.size() - 1) return origins[from] + QStringLiteral("/end");
    return origins[from] + QStringLiteral("/to/") +
           QString::fromLatin1(QUrl::toPercentEncoding(chainUrl(origins, from + 1)));
}

// A connection to a port that no one should reach (the schemes libmpv would
// open itself).
class RawListener : public QObject {
public:
    RawListener()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                socket->close();
                socket->deleteLater();
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    int connections = 0;

private:
    QTcpServer server_;
};

// The hosts: one server for each, which answers the chains, the pages a
// test gives and otherwise 404, and logs each hit.
class Hosts {
public:
    Hosts()
        : media(kMediaAddress),
          mediaOtherPort(kMediaAddress),
          secure(kMediaAddress, secureCertificate()),
          other(kOtherAddress),
          refused(kRefusedAddress),
          cdn(kCdnAddress),
          loop(QHostAddress(QHostAddress::LocalHost))
    {
        net::setHostTable({{QStringLiteral("media.test"), {kMediaAddress}},
                           {QStringLiteral("secure.test"), {kMediaAddress}},
                           {QStringLiteral("other.test"), {kOtherAddress}},
                           {QStringLiteral("refused.test"), {kRefusedAddress}},
                           {QStringLiteral("cdn.test"), {kCdnAddress}}});
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHostIPv6, 0)) {
            probe.close();
            loop6.emplace(QHostAddress(QHostAddress::LocalHostIPv6));
        }
        for (HttpTestServer* server : servers())
            server->setHandler([this](const HttpTestRequest& request) { return answer(request); });
    }
    ~Hosts() { net::setHostTable({}); }

    QList<HttpTestServer*> servers()
    {
        QList<HttpTestServer*> all{&media, &mediaOtherPort, &secure, &other, &refused, &cdn, &loop};
        if (loop6) all.append(&*loop6);
        return all;
    }

    // "{media}" and the like, the host and port of a server, filled in.
    QString filled(QString text)
    {
        const QString name = loopbackName();
        text.replace(QStringLiteral("{media}"), QStringLiteral("media.test:%1").arg(media.port()))
            .replace(QStringLiteral("{media-port}"), QString::number(media.port()))
            .replace(QStringLiteral("{media-ip}"), QStringLiteral("127.0.0.2:%1").arg(media.port()))
            .replace(QStringLiteral("{media-ip-other-port}"), QStringLiteral("127.0.0.2:%1").arg(mediaOtherPort.port()))
            .replace(QStringLiteral("{secure}"), QStringLiteral("secure.test:%1").arg(secure.port()))
            .replace(QStringLiteral("{other}"), QStringLiteral("other.test:%1").arg(other.port()))
            .replace(QStringLiteral("{refused}"), QStringLiteral("refused.test:%1").arg(refused.port()))
            .replace(QStringLiteral("{cdn}"), QStringLiteral("cdn.test:%1").arg(cdn.port()))
            .replace(QStringLiteral("{loop}"), QStringLiteral("127.0.0.1:%1").arg(loop.port()))
            .replace(QStringLiteral("{hosts-name}"), QStringLiteral("%1:%2").arg(name).arg(loop.port()))
            .replace(QStringLiteral("{raw}"), QStringLiteral("127.0.0.1:%1").arg(raw.port()));
        if (loop6) text.replace(QStringLiteral("{loop6}"), QStringLiteral("[::1]:%1").arg(loop6->port()));
        return text;
    }
    QStringList filled(const QStringList& texts)
    {
        QStringList out;
        for (const QString& text : texts) out << filled(text);
        return out;
    }

    // The server an origin of a row names ("http://{media}").
    HttpTestServer* serverOf(const QString& origin)
    {
        const QString key = origin.section(u'{', 1).section(u'}', 0, 0);
        if (key == u"media" || key == u"media-ip") return &media;
        if (key == u"media-ip-other-port") return &mediaOtherPort;
        if (key == u"secure") return &secure;
        if (key == u"other") return &other;
        if (key == u"refused") return &refused;
        if (key == u"cdn") return &cdn;
        if (key == u"loop" || key == u"hosts-name") return &loop;
        if (key == u"loop6") return loop6 ? &*loop6 : nullptr;
        return nullptr;
    }

    HttpTestServer media;
    HttpTestServer mediaOtherPort;
    HttpTestServer secure;
    HttpTestServer other;
    HttpTestServer refused;
    HttpTestServer cdn;
    HttpTestServer loop;
    std::optional<HttpTestServer> loop6;
    RawListener raw;
    // Pages by path, on every server.
    QHash<QByteArray, HttpTestResponse> pages;

private:
    HttpTestResponse answer(const HttpTestRequest& request)
    {
        const QByteArray path = request.path();
        if (path.startsWith("/to/")) {
            HttpTestResponse redirect = HttpTestResponse::withStatus(302);
            redirect.headers.append({"Location", QByteArray::fromPercentEncoding(path.mid(4))});
            return redirect;
        }
        if (pages.contains(path)) return pages.value(path);
        if (path == "/end" || path.endsWith(".mp3"))
            return HttpTestResponse::ranged(request, audioBytes(), "audio/mpeg");
        return HttpTestResponse::withStatus(404);
    }
};

// Engine options that open every stream through the gate, within the
// permission of the plug-in that named it.
AudioEngineOptions gatedThrough(net::StreamGate& gate)
{
    AudioEngineOptions options;
    options.streamProxy = [&gate](const AudioStream& stream) {
        return gate.admit(net::ReachRegistry::instance().checkFor(stream.url));
    };
    return options;
}

}  // namespace permission_hops

using namespace permission_hops;

class TestPermissionHops : public QObject {
    Q_OBJECT

    std::unique_ptr<Hosts> hosts_;
    net::ReachPtr published_;

    // The permission of the plug-in that names the addresses of a test.
    void publish(const QStringList& patterns)
    {
        published_ = permissionOf(hosts_->filled(patterns));
        net::ReachRegistry::instance().setReach(kOwner, published_);
    }

    // The rows every kind of fetch goes through: the permission's patterns,
    // the origins of the chain, the first one refused (-1: none) and what
    // the refusal says.
    static void hopRows()
    {
        QTest::addColumn<QStringList>("permission");
        QTest::addColumn<QStringList>("origins");
        QTest::addColumn<int>("refusedAt");
        QTest::addColumn<QString>("refused");  // the host refused, or "plain http" for a way down from https
        const QString media = QStringLiteral("http://{media}");
        const QString other = QStringLiteral("http://{other}");
        const QString loop = QStringLiteral("http://{loop}");
        QTest::newRow("an allowed host") << QStringList{"media.test"} << QStringList{media} << -1 << QString();
        QTest::newRow("a host outside the permission")
            << QStringList{"media.test"} << QStringList{"http://{refused}"} << 0 << "{refused}";
        QTest::newRow("a name that resolves to loopback")
            << QStringList{"*"} << QStringList{"http://{cdn}"} << 0 << "{cdn}";
        QTest::newRow("a name of this computer in /etc/hosts")
            << QStringList{"*"} << QStringList{"http://{hosts-name}"} << 0 << "{hosts-name}";
        QTest::newRow("redirect to loopback")
            << QStringList{"media.test", "*"} << QStringList{media, loop} << 1 << "{loop}";
        QTest::newRow("redirect to IPv6 loopback")
            << QStringList{"media.test", "*"} << QStringList{media, "http://{loop6}"} << 1 << "{loop6}";
        QTest::newRow("redirect to another allowed host")
            << QStringList{"media.test", "other.test"} << QStringList{media, other} << -1 << QString();
        QTest::newRow("redirect to a host outside the permission")
            << QStringList{"media.test", "other.test"} << QStringList{media, "http://{refused}"} << 1 << "{refused}";
        QTest::newRow("redirect to a name that resolves to loopback")
            << QStringList{"media.test", "*"} << QStringList{media, "http://{cdn}"} << 1 << "{cdn}";
        QTest::newRow("redirect to a name of this computer in /etc/hosts")
            << QStringList{"media.test", "*"} << QStringList{media, "http://{hosts-name}"} << 1 << "{hosts-name}";
        QTest::newRow("redirect to another port")
            << QStringList{"127.0.0.2:{media-port}"} << QStringList{"http://{media-ip}", "http://{media-ip-other-port}"}
            << 1 << "{media-ip-other-port}";
        QTest::newRow("https") << QStringList{"secure.test"} << QStringList{"https://{secure}"} << -1 << QString();
        QTest::newRow("redirect from https to http")
            << QStringList{"secure.test", "media.test"} << QStringList{"https://{secure}", media} << 1 << "plain http";
        QTest::newRow("a chain of four") << QStringList{"media.test", "other.test"}
                                         << QStringList{media, other, media, other} << -1 << QString();
        QTest::newRow("a chain of four that ends on loopback")
            << QStringList{"media.test", "other.test"} << QStringList{media, other, media, loop} << 3 << "{loop}";
    }

    // A row of hopRows(): what it fetches, and the refusal it expects.
    struct HopRow {
        QStringList origins;
        int refusedAt = -1;
        QString start;    // the address fetched; "" where this computer cannot stand for the row
        QString refusal;  // how the refusal begins
    };

    // The current row, with its permission published as the naming plug-in's.
    // A hop the stream gate takes is a request of its own, not known as a
    // redirect (`eachRequestAlone`).
    HopRow takeRow(bool eachRequestAlone)
    {
        QFETCH(QStringList, permission);
        QFETCH(QStringList, origins);
        QFETCH(int, refusedAt);
        QFETCH(QString, refused);
        HopRow row{origins, refusedAt, {}, {}};
        const QString joined = origins.join(u' ');
        if (joined.contains(u"{loop6}") && !hosts_->loop6) return row;
        if (joined.contains(u"{hosts-name}") && loopbackName().isEmpty()) return row;
        publish(permission);
        row.start = chainUrl(hosts_->filled(origins));
        net::ReachRegistry::instance().named(kOwner, {row.start});
        if (refused == u"plain http") {
            row.refusal = QStringLiteral("not followed from https to plain http: ");
        } else if (refusedAt > 0 && !eachRequestAlone) {
            row.refusal = QStringLiteral("redirected to %1, which is not in the plugin's network permission")
                              .arg(hosts_->filled(refused));
        } else if (refusedAt >= 0) {
            row.refusal = QStringLiteral("%1 is not in the plugin's network permission").arg(hosts_->filled(refused));
        }
        return row;
    }

    // Every server a refused hop names got no hit; those of the hops before
    // it got one each (`exact`) or at least one.
    void compareHits(const QStringList& origins, int refusedAt, bool exact)
    {
        QHash<HttpTestServer*, int> expected;
        for (HttpTestServer* server : hosts_->servers()) expected[server] = 0;
        for (qsizetype i = 0; i < origins.size(); ++i) {
            if (refusedAt < 0 || i < refusedAt) ++expected[hosts_->serverOf(origins[i])];
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const int hits = it.key()->requestCount();
            const QByteArray where = it.key()->url().toUtf8();
            if (it.value() == 0)
                QVERIFY2(hits == 0, "a refused address was requested: " + where);
            else if (exact)
                QVERIFY2(hits == it.value(), "hits of " + where + ": " + QByteArray::number(hits));
            else
                QVERIFY2(hits > 0, "an allowed address was not requested: " + where);
        }
    }

private slots:
    void initTestCase()
    {
        MpvPlayer::prepareProcess();
        qputenv("MELVANTO_AUDIO_OUTPUT", "null");
        qunsetenv("http_proxy");
    }

    void init() { hosts_ = std::make_unique<Hosts>(); }
    void cleanup()
    {
        hosts_.reset();
        net::ReachRegistry::instance().release(kOwner, published_);
    }

    void coversKeepToThePermissionAtEveryHop_data() { hopRows(); }
    void coversKeepToThePermissionAtEveryHop()
    {
        const HopRow row = takeRow(false);
        if (row.start.isEmpty()) QSKIP("this computer has no such host");
        ImageDiskCache images;
        if (row.refusedAt >= 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("image cache: not loaded: .*" +
                                                                  QRegularExpression::escape(row.refusal)));
        QString failure;
        QByteArray bytes;
        try {
            bytes = waitTask(images.bytes(row.start));
        } catch (const ImageDownloadError& error) {
            failure = error.message();
        }
        if (row.refusedAt < 0) {
            QCOMPARE(failure, QString());
            QCOMPARE(bytes, audioBytes());
        } else {
            QVERIFY2(failure.startsWith(row.refusal), qPrintable(failure));
        }
        compareHits(row.origins, row.refusedAt, true);
    }

    void audioCacheCopiesKeepToThePermissionAtEveryHop_data() { hopRows(); }
    void audioCacheCopiesKeepToThePermissionAtEveryHop()
    {
        const HopRow row = takeRow(false);
        if (row.start.isEmpty()) QSKIP("this computer has no such host");
        QTemporaryDir dir;
        AudioDiskCache cache(dir.path());
        AudioStream stream;
        stream.url = row.start;
        stream.headers = {{QStringLiteral("X-Token"), QString::fromLatin1(kToken)}};
        const QString key = QStringLiteral("hops@guest/track");
        if (row.refusedAt >= 0)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("audio cache: .*" + QRegularExpression::escape(row.refusal)));
        waitTask(cache.cache(key, stream));
        const std::optional<AudioStream> kept = waitTask(cache.get(key));
        QCOMPARE(kept.has_value(), row.refusedAt < 0);
        compareHits(row.origins, row.refusedAt, true);
        // The plug-in's headers went only to the addresses it may reach.
        for (HttpTestServer* server : hosts_->servers()) {
            for (const HttpTestRequest& request : server->requests()) QCOMPARE(request.header("X-Token"), kToken);
        }
    }

    void streamsKeepToThePermissionAtEveryHop_data() { hopRows(); }
    void streamsKeepToThePermissionAtEveryHop()
    {
        const HopRow row = takeRow(true);
        if (row.start.isEmpty()) QSKIP("this computer has no such host");
        net::StreamGate gate;
        AudioEngine engine(gatedThrough(gate));
        AudioStream stream;
        stream.url = row.start;
        stream.headers = {{QStringLiteral("X-Token"), QString::fromLatin1(kToken)}};
        const std::shared_ptr<TaskOutcome> opened = startWatched(engine.open(stream, true, std::nullopt));
        QVERIFY(QTest::qWaitFor([&] { return opened->done; }, kEventTimeoutMs));
        if (row.refusedAt < 0) {
            QCOMPARE(opened->error, QString());
            QCOMPARE(gate.refusal(), QString());
        } else {
            QVERIFY2(!opened->error.isEmpty(), "a refused stream opened");
            QVERIFY2(gate.refusal().startsWith(row.refusal), qPrintable(gate.refusal()));
        }
        compareHits(row.origins, row.refusedAt, false);
        for (HttpTestServer* server : hosts_->servers()) {
            for (const HttpTestRequest& request : server->requests()) QCOMPARE(request.header("X-Token"), kToken);
        }
        waitTask(engine.dispose());
    }

    // What a stream leads to beyond redirects: the entries of a playlist and
    // the segments of an HLS stream. The allowed ones still play.
    void whatAStreamLeadsToKeepsToThePermission_data()
    {
        QTest::addColumn<QByteArray>("page");        // the stream's own address, a page of every server
        QTest::addColumn<QByteArray>("content");     // with "{...}" filled in
        QTest::addColumn<QByteArray>("playedPath");  // requested on media.test once what follows the refusal plays
        QTest::addColumn<QString>("refusal");
        QTest::newRow("an m3u playlist with a refused entry")
            << QByteArray("/list.m3u") << QByteArray("#EXTM3U\nhttp://{refused}/end\nhttp://{media}/end\n")
            << QByteArray("/end") << "{refused} is not in the plugin's network permission";
        QTest::newRow("an m3u playlist with an entry on loopback")
            << QByteArray("/list.m3u") << QByteArray("#EXTM3U\nhttp://{loop}/end\nhttp://{media}/end\n")
            << QByteArray("/end") << "{loop} is not in the plugin's network permission";
        QTest::newRow("an HLS playlist with a refused segment")
            << QByteArray("/index.m3u8")
            << QByteArray(
                   "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                   "#EXTINF:1.0,\nhttp://{media}/0.mp3\n#EXTINF:1.0,\nhttp://{refused}/1.mp3\n"
                   "#EXTINF:1.0,\nhttp://{loop}/2.mp3\n#EXTINF:1.0,\nhttp://{media}/3.mp3\n#EXT-X-ENDLIST\n")
            << QByteArray("/3.mp3") << "is not in the plugin's network permission";
        QTest::newRow("an m3u playlist with entries that are no web addresses")
            << QByteArray("/list.m3u")
            << QByteArray("#EXTM3U\nrtsp://{raw}/a\nrtmp://{raw}/a\nmmsh://{raw}/a\nhttp://{media}/end\n")
            << QByteArray("/end") << QString();
    }
    void whatAStreamLeadsToKeepsToThePermission()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, playedPath);
        QFETCH(QString, refusal);
        const QByteArray filled = hosts_->filled(QString::fromUtf8(content)).toUtf8();
        hosts_->pages.insert(page, HttpTestResponse::ok(filled, page.endsWith(".m3u8") ? "application/vnd.apple.mpegurl"
                                                                                       : "audio/x-mpegurl"));
        publish({QStringLiteral("media.test")});
        net::StreamGate gate;
        AudioEngine engine(gatedThrough(gate));
        QStringList errors;
        engine.onError = [&errors](const QString& message) { errors << message; };
        AudioStream stream;
        stream.url = hosts_->filled(QStringLiteral("http://{media}")) + QString::fromUtf8(page);
        net::ReachRegistry::instance().named(kOwner, {stream.url});
        stream.headers = {{QStringLiteral("X-Token"), QString::fromLatin1(kToken)}};
        startWatched(engine.open(stream, true, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(hosts_->media.requestCount(playedPath) > 0, kEventTimeoutMs);
        for (HttpTestServer* server : {&hosts_->refused, &hosts_->loop})
            QVERIFY2(server->requestCount() == 0, qPrintable("requested: " + server->url()));
        QCOMPARE(hosts_->raw.connections, 0);
        if (!refusal.isEmpty()) {
            QVERIFY2(gate.refusal().contains(hosts_->filled(refusal)), qPrintable(gate.refusal()));
        } else {
            QVERIFY2(errors.filter(QStringLiteral("not a web address: rtsp://")).size() == 1,
                     qPrintable(errors.join(u'\n')));
        }
        waitTask(engine.dispose());
    }
};

QTEST_GUILESS_MAIN(TestPermissionHops)
#include "tst_permission_hops.moc"
