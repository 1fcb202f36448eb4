/*
 * Runs the analytics client against a local HTTP server and checks what it queues, posts, saves
 * and logs. The usual order is a temporary home, a collector, settings that name the collector's
 * port, and then the client, so the settings are on disk before the client exists. Tests queue
 * events and wait either for the collector's request count or for the flushed signal, which comes
 * after a post has ended. Bodies are read back as JSON and compared with what was queued,
 * including the fields the client adds.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "core/analytics_events.h"
#include "core/files.h"
#include "core/json.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "telemetry/analytics.h"
#include "telemetry/updater.h"

using telemetry::Analytics;
using telemetry::AnalyticsOptions;
using telemetry::SnapshotEvents;

namespace {

using namespace std::chrono_literals;

// Design delays cut short; the report waits far longer than any test unless
// a test asks for it.
AnalyticsOptions quick()
{
    // The 20 ms delay lets a test queue several events before the event loop can run the flush.
    // The one-hour delay keeps the app_active report out of the request counts, and the fixed
    // answer spares most tests an Updater.
    AnalyticsOptions options;
    options.flushDelay = 20ms;
    options.firstReportDelay = 1h;
    options.autoCheckUpdate = [] { return true; };
    return options;
}

Json bodyOf(const HttpTestRequest& request) { return json::parse(request.body); }

// Keeps the order and the duplicates of the body, so a test can check the sequence of events and
// not just their presence.
QStringList eventNames(const Json& body)
{
    QStringList names;
    for (const Json& event : body["events"]) names << json::toQString(event["name"].get<std::string>());
    return names;
}

// Collects the warnings that reach the log while it lives.
class WarningLog {
public:
    WarningLog()
    {
        // Set before the handler is installed, so the handler finds its log from the first message
        // on. Only one WarningLog may live at a time, because they share this pointer.
        current() = this;
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the object through current(). While the log lives, messages of other types are dropped
        // and nothing is passed on to the previous handler.
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg && current()) current()->lines << text;
        });
    }
    ~WarningLog()
    {
        // The old handler returns before the pointer is cleared, the reverse of the constructor's
        // order.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList lines;

private:
    static WarningLog*& current()
    {
        // Null whenever no log is alive. The handler tests for that before it appends.
        static WarningLog* log = nullptr;
        return log;
    }
    QtMessageHandler previous_;
};

}  // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the rows
// for the slot of the same name, which then runs once per row and fetches its columns by name.
// Each run makes its own home and client, apart from the last test, which uses the process-wide
// instance.
class TestAnalytics : public QObject {
    Q_OBJECT

private:
    // A home whose settings send analytics to `collector`.
    static void pointAt(const TempHome& home, const HttpTestServer& collector, const char* measurementId = "G-TEST1",
                        const char* secret = "s3cr3t-value")
    {
        // Needs a home that is already in place and a collector that already has its port. The
        // host is written as host:port, for example localhost:40123. Call it before the client is
        // made.
        files::writeWhole(home.supportDir() + QStringLiteral("/prefs.json"),
                          QByteArray::fromStdString(json::dump(
                              Json{{"analyticsHost", json::toStd(QStringLiteral("localhost:%1").arg(collector.port()))},
                                   {"analyticsMeasurementId", measurementId},
                                   {"analyticsApiSecret", secret}})));
    }

private slots:
    void sixtyEventsGoOutAsThreeBatchesInOrder()
    {
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        Analytics analytics(quick());
        waitTask(analytics.start({}));

        // The loop never returns to the event loop, so no flush can run in between and all 60
        // events are still queued at the next check.
        for (int i = 0; i < 60; ++i) analytics.event(QStringLiteral("play"), Json{{"n", i}});
        QCOMPARE(analytics.queuedCount(), 60);
        // A single flush splits the queue into posts of at most 25 events: 25 + 25 + 10 = 60,
        // hence three requests.
        QTRY_COMPARE(collector.requestCount(), 3);
        QCOMPARE(analytics.queuedCount(), 0);

        const QList<HttpTestRequest> requests = collector.requests();
        int next = 0;
        const QList<int> sizes{25, 25, 10};
        for (int r = 0; r < 3; ++r) {
            const HttpTestRequest& request = requests[r];
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.path(), QByteArray("/mp/collect"));
            // The ids travel in the query of the address, not in the body. The part after the
            // question mark is cut out and parsed by itself.
            const QUrlQuery query(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)));
            QCOMPARE(query.queryItemValue(QStringLiteral("measurement_id")), QStringLiteral("G-TEST1"));
            QCOMPARE(query.queryItemValue(QStringLiteral("api_secret")), QStringLiteral("s3cr3t-value"));
            QVERIFY(request.header("content-type").startsWith("application/json"));
            QCOMPARE(request.header("user-agent"), QByteArray("Melvanto"));
            const Json body = bodyOf(request);
            QCOMPARE(json::toQString(body["client_id"].get<std::string>()), analytics.clientId());
            QCOMPARE(int(body["events"].size()), sizes[r]);
            for (const Json& event : body["events"]) {
                QCOMPARE(dumped(event["name"]), dumped("play"));
                // The counter runs on across the three bodies, so it checks the order inside a
                // batch and from one batch to the next. The client adds session_id as text and
                // engagement_time_msec as a number to the event's own parameters.
                QCOMPARE(dumped(event["params"]), dumped(Json{{"n", next++},
                                                              {"session_id", std::to_string(analytics.startTime())},
                                                              {"engagement_time_msec", 100}}));
            }
        }
        // Ending at 60 shows that no event was lost or sent twice.
        QCOMPARE(next, 60);
    }

    void parameterTextsAreCapped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sent");
        // The limit is 100 UTF-16 units, the unit in which QString counts.
        const QString hundred(100, u'x');
        QTest::newRow("150 characters") << QString(150, u'x') << hundred;
        QTest::newRow("exactly 100") << hundred << hundred;
        QTest::newRow("short") << QStringLiteral("/library/albums") << QStringLiteral("/library/albums");
        // The emoji takes two units, at positions 99 and 100. A plain cut after 100 units would
        // keep half of it, so the whole character is dropped and 99 letters remain.
        QTest::newRow("emoji across the cut") << QString(99, u'a') + QStringLiteral("😀b") << QString(99, u'a');
        // 120 characters become 100 although each takes three bytes in UTF-8, which shows that the
        // limit does not count bytes.
        QTest::newRow("Chinese") << QString(120, QChar(0x97F3)) << QString(100, QChar(0x97F3));
    }

    void parameterTextsAreCapped()
    {
        QFETCH(QString, value);
        QFETCH(QString, sent);
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        Analytics analytics(quick());
        waitTask(analytics.start({}));

        // The number goes along to show that the cap applies to texts and leaves a six-digit
        // number a number.
        analytics.event(QStringLiteral("page_open"), Json{{"app_page", json::toStd(value)}, {"plugin_count", 123456}});
        QTRY_COMPARE(collector.requestCount(), 1);
        const Json params = bodyOf(collector.requests().first())["events"][0]["params"];
        QCOMPARE(json::toQString(params["app_page"].get<std::string>()), sent);
        QCOMPARE(dumped(params["plugin_count"]), dumped(Json(123456)));
    }

    void switchedOffNothingIsQueuedOrSent()
    {
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        AnalyticsOptions options = quick();
        options.firstReportDelay = 1ms;  // a report would be due at once
        Analytics analytics(options);
        waitTask(analytics.start({}));
        const QString id = analytics.clientId();

        // These two events arm the flush that is awaited further down, after analytics has been
        // switched off.
        analytics.event(QStringLiteral("play"));
        analytics.event(QStringLiteral("play"));
        QSignalSpy changed(&analytics, &Analytics::changed);
        QSignalSpy flushed(&analytics, &Analytics::flushed);
        // Switching off empties the queue at once and announces a single change.
        waitTask(analytics.setEnabled(false));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!analytics.enabled());
        QCOMPARE(analytics.queuedCount(), 0);
        // The client id stays in the file, so switching on again later does not make a new
        // identity.
        QCOMPARE(files::readAll(Analytics::filePath()), "{\"enabled\":false,\"clientId\":\"" + id.toUtf8() + "\"}");

        // While analytics is off, an event is discarded on arrival instead of being held for
        // later.
        analytics.event(QStringLiteral("play"));
        QCOMPARE(analytics.queuedCount(), 0);
        // The flush armed by the first events finds nothing to send.
        QVERIFY(flushed.wait());
        QCOMPARE(analytics.queuedCount(), 0);
        // By now the report delay of 1 ms has passed too, so zero requests also covers the report.
        QCOMPARE(collector.requestCount(), 0);

        // Switched on again, the report starts over.
        waitTask(analytics.setEnabled(true));
        // The delay of 1 ms applies afresh after switching on. The first event is app_active, and
        // none of the three play events from before comes ahead of it.
        QTRY_COMPARE(collector.requestCount(), 1);
        QCOMPARE(eventNames(bodyOf(collector.requests().first())).first(), QStringLiteral("app_active"));
    }

    void startReadsAnalyticsJson_data()
    {
        QTest::addColumn<QByteArray>("file");  // "-": no file
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("clientId");  // "": a new one
        // An empty client id in a row means that the test expects a newly made one.
        QTest::newRow("first start") << QByteArray("-") << true << QString();
        QTest::newRow("off") << QByteArray(R"({"enabled":false,"clientId":"17.1700000000"})") << false
                             << QStringLiteral("17.1700000000");
        QTest::newRow("on") << QByteArray(R"({"enabled":true,"clientId":"17.1700000000"})") << true
                            << QStringLiteral("17.1700000000");
        // Only the JSON boolean false switches analytics off. The text "false" has the wrong type,
        // so the default of on applies, while the valid client id beside it is still taken.
        QTest::newRow("text false") << QByteArray(R"({"enabled":"false","clientId":"17.1700000000"})") << true
                                    << QStringLiteral("17.1700000000");
        QTest::newRow("no client id") << QByteArray(R"({"enabled":true})") << true << QString();
        // A file that cannot be parsed, or that holds something other than an object, is treated
        // like a missing one: analytics is on and gets a new id.
        QTest::newRow("not JSON") << QByteArray("{\"enabled\":fal") << true << QString();
        QTest::newRow("not an object") << QByteArray("[]") << true << QString();
    }

    void startReadsAnalyticsJson()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, enabled);
        QFETCH(QString, clientId);
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        if (file != "-") files::writeWhole(Analytics::filePath(), file);

        Analytics analytics(quick());
        // Queued before the file is read: sent only when the file leaves analytics on.
        analytics.event(QStringLiteral("page_open"), Json{{"app_page", "/"}});
        // The spy is set up before start, because the event above has already armed the flush and
        // its signal must not be missed.
        QSignalSpy flushed(&analytics, &Analytics::flushed);
        waitTask(analytics.start({}));
        QCOMPARE(analytics.enabled(), enabled);

        if (clientId.isEmpty()) {
            // A new id has the form number.seconds. The first number fits into 31 bits, and the
            // second is the start time of this client, the same value that is sent as session_id.
            static const QRegularExpression form(QStringLiteral("^(\\d+)\\.(\\d+)$"));
            const QRegularExpressionMatch match = form.match(analytics.clientId());
            QVERIFY2(match.hasMatch(), qPrintable(analytics.clientId()));
            QVERIFY(match.captured(1).toLongLong() <= 2147483647LL);
            QCOMPARE(match.captured(2).toLongLong(), analytics.startTime());
            // The new id is saved by the time start ends, so the next start can read it back.
            QCOMPARE(files::readAll(Analytics::filePath()), QByteArray("{\"enabled\":") + (enabled ? "true" : "false") +
                                                                ",\"clientId\":\"" + analytics.clientId().toUtf8() +
                                                                "\"}");
        } else {
            QCOMPARE(analytics.clientId(), clientId);
            // Comparing the bytes shows that a file with a usable id is not rewritten, even in the
            // row where "enabled" holds a text.
            QCOMPARE(files::readAll(Analytics::filePath()), file);  // nothing to save
        }

        QVERIFY(flushed.wait());
        // The count needs no retry, because flushed has already been seen and comes after the
        // post.
        QCOMPARE(collector.requestCount(), enabled ? 1 : 0);
        QCOMPARE(analytics.queuedCount(), 0);
    }

    void clientIdsDiffer()
    {
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            // A fresh home for each round, since a saved id would otherwise be read back and
            // repeat.
            TempHome home;
            Analytics analytics(quick());
            waitTask(analytics.start({}));
            // Only the part before the dot is compared. The part after it is the start time in
            // seconds, which the three rounds may well share.
            ids << analytics.clientId().section(u'.', 0, 0);
        }
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 3);
    }

    void nothingIsSentWithoutSettings_data()
    {
        QTest::addColumn<QByteArray>("measurementId");
        QTest::addColumn<QByteArray>("secret");
        QTest::newRow("no measurement id") << QByteArray("") << QByteArray("s3cr3t-value");
        QTest::newRow("no secret") << QByteArray("G-TEST1") << QByteArray("");
    }

    void nothingIsSentWithoutSettings()
    {
        QFETCH(QByteArray, measurementId);
        QFETCH(QByteArray, secret);
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector, measurementId.constData(), secret.constData());
        Analytics analytics(quick());
        waitTask(analytics.start({}));

        QSignalSpy flushed(&analytics, &Analytics::flushed);
        analytics.event(QStringLiteral("play"));
        // The flush runs and signals as usual even when it may not post.
        QVERIFY(flushed.wait());
        // The events are thrown away rather than kept until the settings are complete.
        QCOMPARE(analytics.queuedCount(), 0);
        QCOMPARE(collector.requestCount(), 0);
    }

    void dailyReportCarriesTheSnapshot_data()
    {
        QTest::addColumn<bool>("autoCheck");
        QTest::newRow("update checks on") << true;
        QTest::newRow("update checks off") << false;
    }

    void dailyReportCarriesTheSnapshot()
    {
        QFETCH(bool, autoCheck);
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        // The real switch of the update check, with no component behind it.
        telemetry::Updater updater;
        // The updater reads its saved switch first and is then set to the row's value, both before
        // the report can ask for it.
        waitTask(updater.start());
        waitTask(updater.setAutoCheck(autoCheck));

        AnalyticsOptions options = quick();
        options.firstReportDelay = 10ms;
        // Holds a reference, so the updater is declared before the client and outlives it. The
        // switch is read when the report is built, not when the options are made.
        options.autoCheckUpdate = [&updater] { return updater.autoCheck(); };
        Analytics analytics(options);
        int snapshots = 0;
        // The client calls this when it builds a report and appends the returned events to its
        // own. The counter shows how often that happens.
        waitTask(analytics.start([&snapshots] {
            ++snapshots;
            return SnapshotEvents{
                {QStringLiteral("settings_state"),
                 Json{{"ui_language", "en"}, {"music_source", "local"}, {"mcp_enabled", "false"}, {"plugin_count", 2}}},
                {QStringLiteral("plugin_state"),
                 Json{{"plugin_id", "radio"}, {"plugin_version", "1.0.0"}, {"plugin_enabled", "true"}}},
                {QStringLiteral("plugin_state"),
                 Json{{"plugin_id", "old"}, {"plugin_version", "0.1.0"}, {"plugin_enabled", "false"}}},
            };
        }));

        QTRY_COMPARE(collector.requestCount(), 1);
        const Json body = bodyOf(collector.requests().first());
        // app_active leads and the snapshot follows in the order returned. The two plugin_state
        // events stay separate although they share a name.
        QCOMPARE(eventNames(body), (QStringList{"app_active", "settings_state", "plugin_state", "plugin_state"}));
        const Json& active = body["events"][0]["params"];
        // These two values pin the application version and the platform, so a version change has
        // to be followed here.
        QCOMPARE(dumped(active["app_version"]), dumped(Json("3.0.0")));
        QCOMPARE(dumped(active["os"]), dumped(Json("linux")));
        QVERIFY(active["system_locale"].is_string());
        // The switch is sent as the text "true" or "false", whereas plugin_count below stays a
        // JSON number.
        QCOMPARE(dumped(active["auto_check_update"]), dumped(Json(autoCheck ? "true" : "false")));
        QCOMPARE(dumped(body["events"][1]["params"]["plugin_count"]), dumped(Json(2)));
        QCOMPARE(dumped(body["events"][2]["params"]["plugin_id"]), dumped(Json("radio")));
        QCOMPARE(dumped(body["events"][3]["params"]["plugin_enabled"]), dumped(Json("false")));
        for (const Json& event : body["events"]) {
            // Snapshot events get the same session fields as events queued one by one.
            QCOMPARE(dumped(event["params"]["session_id"]), dumped(Json(std::to_string(analytics.startTime()))));
            QCOMPARE(dumped(event["params"]["engagement_time_msec"]), dumped(Json(100)));
        }
        QCOMPARE(snapshots, 1);
    }

    void reportRepeats()
    {
        TempHome home;
        HttpTestServer collector;
        collector.route("/mp/collect", HttpTestResponse::withStatus(204));
        pointAt(home, collector);
        AnalyticsOptions options = quick();
        options.firstReportDelay = 10ms;
        // With 10 ms to the first report and 50 ms between reports, a second one arrives well
        // within the default wait of QTRY_VERIFY.
        options.reportInterval = 50ms;
        Analytics analytics(options);
        waitTask(analytics.start({}));
        // At least two, not exactly two, because further reports may arrive before the check
        // looks.
        QTRY_VERIFY(collector.requestCount() >= 2);
        for (const HttpTestRequest& request : collector.requests())
            QVERIFY(eventNames(bodyOf(request)).contains(QStringLiteral("app_active")));
    }

    void failedPostIsLoggedAndDropped_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        // The 0.2 s in the expected line comes from the 200 ms response timeout set in the test.
        QTest::newRow("no answer") << true << 200 << "^analytics: no answer within 0\\.2 s$";
        QTest::newRow("server error") << false << 500 << "^analytics: HTTP 500$";
        QTest::newRow("bad request") << false << 400 << "^analytics: HTTP 400$";
    }

    void failedPostIsLoggedAndDropped()
    {
        QFETCH(bool, hold);
        QFETCH(int, status);
        QFETCH(QString, line);
        TempHome home;
        HttpTestServer collector;
        int answered = 0;
        // The first request gets the row's failure and later ones get 204, so the second flush can
        // succeed.
        collector.setHandler([&](const HttpTestRequest&) {
            HttpTestResponse response = HttpTestResponse::withStatus(answered++ == 0 ? status : 204);
            // The counter was raised in the line above, so 1 here means the first request. Holding
            // it leaves the client without an answer until its own timeout ends the post.
            response.hold = hold && answered == 1;
            return response;
        });
        pointAt(home, collector);
        AnalyticsOptions options = quick();
        options.responseTimeout = 200ms;
        Analytics analytics(options);
        waitTask(analytics.start({}));

        // Installed after start, so warnings logged while starting are not collected.
        WarningLog log;
        QSignalSpy flushed(&analytics, &Analytics::flushed);
        analytics.event(QStringLiteral("play"), Json{{"n", 1}});
        // A failed post still ends in flushed, and its warning has been logged by then.
        QVERIFY(flushed.wait());
        // A post of an earlier test's instance may still end here, against its
        // closed collector; only this failure's line counts.
        const QStringList ours = log.lines.filter(QRegularExpression(line));
        QVERIFY2(ours.size() == 1, qPrintable(log.lines.join(QStringLiteral(" | "))));

        // The dropped batch is not retried: the next flush sends only what is new.
        analytics.event(QStringLiteral("play"), Json{{"n", 2}});
        QVERIFY(flushed.wait());
        // One failed request and one for the new event. A retry would show up as a third request
        // or as a second event in the last body.
        QCOMPARE(collector.requestCount(), 2);
        const Json events = bodyOf(collector.requests().last())["events"];
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(dumped(events[0]["params"]["n"]), dumped(Json(2)));
        // Still one line, so the successful second post added no warning of this kind.
        QCOMPARE(log.lines.filter(QRegularExpression(line)).size(), 1);
    }

    void connectionFailureHidesTheSecret()
    {
        TempHome home;
        quint16 closedPort = 0;
        {
            // The server takes a free port and gives it up at the end of the block, which leaves
            // an address where connections are refused.
            HttpTestServer gone;
            closedPort = gone.port();
        }
        // Written by hand because pointAt needs a server that is still running.
        files::writeWhole(home.supportDir() + QStringLiteral("/prefs.json"),
                          QByteArray::fromStdString(json::dump(
                              Json{{"analyticsHost", json::toStd(QStringLiteral("127.0.0.1:%1").arg(closedPort))},
                                   {"analyticsMeasurementId", "G-TEST1"},
                                   {"analyticsApiSecret", "s3cr3t-value"}})));
        Analytics analytics(quick());
        waitTask(analytics.start({}));
        WarningLog log;
        QSignalSpy flushed(&analytics, &Analytics::flushed);
        analytics.event(QStringLiteral("play"));
        QVERIFY(flushed.wait());
        QVERIFY(!log.lines.isEmpty());
        for (const QString& logged : log.lines) {
            QVERIFY2(logged.startsWith(QStringLiteral("analytics: ")), qPrintable(logged));
            // The secret is part of the posted address, so an error text that quotes the address
            // would carry it into the log.
            QVERIFY2(!logged.contains(QStringLiteral("s3cr3t")), qPrintable(logged));
        }
    }

    void processWideEventsReachTheInstance()
    {
        TempHome home;
        Analytics& analytics = Analytics::instance();
        // The instance is shared by the whole process and may already hold events, so the test
        // compares with the count from before.
        const int before = analytics.queuedCount();
        // The free function queues into the instance at once, without start having been called in
        // this test.
        analytics::event(QStringLiteral("page_open"), {{QStringLiteral("app_page"), QStringLiteral("/")}});
        QCOMPARE(analytics.queuedCount(), before + 1);
    }
};

// Supplies main with an application object, whose event loop the timers and the network need. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAnalytics)
#include "tst_analytics.moc"
