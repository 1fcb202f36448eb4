/*
 * Checks the update check from its saved switch to the sentence shown to the user. Most tests
 * connect an Updater to the platform's feed reader and let it read an appcast from a local HTTP
 * server, while one uses a scripted component that reports an outcome directly. Settings and the
 * updater's own file are written before start, which passes the feed address and the schedule to
 * the component. A check sets the status to "checking" and then to its outcome, and changed is
 * emitted for both steps.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "core/files.h"
#include "core/json.h"
#include "l10n/app_localizations.h"
#include "platform/auto_updater.h"
#include "support/http_test_server.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "telemetry/updater.h"

using telemetry::Updater;

namespace {

// The first two parts are the updateRepository setting that pointAt writes, so the two have to be
// changed together.
const QByteArray kFeedPath = "/owner/app/releases/latest/download/appcast-linux.xml";

// An appcast with one item per version, in element form.
QByteArray feedOffering(const QList<QByteArray>& versions)
{
    // Items keep the order given, so a test can put the newest version in the middle of the feed.
    QByteArray items;
    for (const QByteArray& version : versions)
        items +=
            "<item><title>Melvanto " + version + "</title><sparkle:version>" + version + "</sparkle:version></item>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Melvanto</title>" +
           items + "</channel></rss>";
}

void writeText(const QString& path, const QByteArray& text) { files::writeWhole(path, text); }

const AppLocalizations& table(const char* language)
{
    return app_localizations::lookupAppLocalizations(l10n::Locale(QString::fromLatin1(language)));
}

// Reports whatever the test makes it report.
class ScriptedComponent : public platform::AutoUpdater {
public:
    void setFeedUrl(const QUrl& url) override { url_ = url; }
    void setScheduledCheckInterval(int seconds) override { interval_ = seconds; }
    // Does nothing, so a report comes only when the test emits one.
    void checkForUpdates(bool) override {}
    QUrl feedUrl() const override { return url_; }
    int scheduledCheckInterval() const override { return interval_; }

private:
    QUrl url_;
    // Tells an interval that was never set from 0, which means no scheduled checks.
    int interval_ = -1;
};

}  // namespace

class TestUpdater : public QObject {
    Q_OBJECT

private:
    // A home whose settings point the update check at `feeds`.
    void pointAt(const TempHome& home, const HttpTestServer& feeds)
    {
        writeText(home.supportDir() + QStringLiteral("/prefs.json"),
                  QByteArray::fromStdString(
                      json::dump(Json{{"updateHost", json::toStd(QStringLiteral("127.0.0.1:%1").arg(feeds.port()))},
                                      {"updateRepository", "owner/app"}})));
    }

    static std::unique_ptr<Updater> withFeedReader()
    {
        auto updater = std::make_unique<Updater>();
        // The component has to be in place before start, which gives it the feed address and the
        // interval.
        updater->setComponent(platform::createAutoUpdater());
        return updater;
    }

private slots:
    void startFollowsUpdaterJson_data()
    {
        QTest::addColumn<QByteArray>("file");  // "-": no file
        QTest::addColumn<bool>("autoCheck");
        // A missing or unusable file leaves the checks on. Only an object with the JSON boolean
        // false turns them off: the text "false" does not count, nor does false inside an array.
        QTest::newRow("no file") << QByteArray("-") << true;
        QTest::newRow("off") << QByteArray(R"({"autoCheck":false})") << false;
        QTest::newRow("on") << QByteArray(R"({"autoCheck":true})") << true;
        QTest::newRow("text false") << QByteArray(R"({"autoCheck":"false"})") << true;
        QTest::newRow("not JSON") << QByteArray("{\"autoCheck\":fal") << true;
        QTest::newRow("not an object") << QByteArray("[false]") << true;
    }

    void startFollowsUpdaterJson()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, autoCheck);
        TempHome home;
        HttpTestServer feeds;
        // The feed offers the version that is running, so a completed check ends in "upToDate".
        feeds.route(kFeedPath, HttpTestResponse::ok(feedOffering({"3.0.0"}), "application/xml"));
        pointAt(home, feeds);
        if (file != "-") writeText(Updater::filePath(), file);

        auto updater = withFeedReader();
        waitTask(updater->start());

        QCOMPARE(updater->autoCheck(), autoCheck);
        QCOMPARE(updater->component()->feedUrl(), QUrl(feeds.url(QString::fromLatin1(kFeedPath))));
        // One day in seconds when checks are on, and 0 when they are off.
        QCOMPARE(updater->component()->scheduledCheckInterval(), autoCheck ? 86'400 : 0);
        if (autoCheck) {
            // With checks on, start makes a check of its own without being asked.
            QTRY_COMPARE(updater->status(), QStringLiteral("upToDate"));
            QCOMPARE(feeds.requestCount(), 1);
            // The total and the count for this path agree, so nothing else was requested from the
            // server.
            QCOMPARE(feeds.requestCount(kFeedPath), 1);
        } else {
            // The check would have reported "checking" at once.
            QCOMPARE(updater->status(), QString());
            QCOMPARE(feeds.requestCount(), 0);
        }
    }

    void switchingOffWritesTheFileAndStopsTheSchedule()
    {
        TempHome home;
        HttpTestServer feeds;
        feeds.route(kFeedPath, HttpTestResponse::ok(feedOffering({"3.0.0"}), "application/xml"));
        pointAt(home, feeds);
        auto updater = withFeedReader();
        waitTask(updater->start());
        // The check made by start has to finish first, or its status change would be counted by
        // the spy below.
        QTRY_COMPARE(updater->status(), QStringLiteral("upToDate"));

        QSignalSpy changed(updater.get(), &Updater::changed);
        waitTask(updater->setAutoCheck(false));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!updater->autoCheck());
        QCOMPARE(files::readAll(Updater::filePath()), QByteArray(R"({"autoCheck":false})"));
        QCOMPARE(updater->component()->scheduledCheckInterval(), 0);

        // The next start keeps them off; switching on again restores the schedule.
        auto next = withFeedReader();
        // A second Updater in the same home stands for the next run of the program and reads the
        // file just written.
        waitTask(next->start());
        QVERIFY(!next->autoCheck());
        waitTask(next->setAutoCheck(true));
        QCOMPARE(next->component()->scheduledCheckInterval(), 86'400);
        QCOMPARE(files::readAll(Updater::filePath()), QByteArray(R"({"autoCheck":true})"));
        // The one request is the first updater's. Neither the start with checks off nor switching
        // them on has led to another by this point.
        QCOMPARE(feeds.requestCount(), 1);
    }

    void everyCheckOutcomeSetsTheStatus_data()
    {
        QTest::addColumn<HttpTestResponse>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");

        const auto feed = [](const QByteArray& body) { return HttpTestResponse::ok(body, "application/xml"); };
        // The highest version wins, not the first or the last: 3.1.0 stands between two others and
        // is newer than the running 3.0.0.
        QTest::newRow("newer among several") << feed(feedOffering({"2.9.0", "3.1.0", "3.0.5"})) << "new"
                                             << "New version 3.1.0 available";
        // Here the version is given in attributes of the enclosure. The text shows the short
        // version string 3.0.1, not the 301 beside it.
        QTest::newRow("newer in the enclosure")
            << feed(
                   "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>"
                   "<enclosure url=\"https://example.invalid/m.tar.gz\" sparkle:version=\"301\" "
                   "sparkle:shortVersionString=\"3.0.1\"/></item></channel></rss>")
            << "new"
            << "New version 3.0.1 available";
        QTest::newRow("same version") << feed(feedOffering({"3.0.0"})) << "upToDate"
                                      << "You are up to date";
        // A leading v does not disturb the comparison: v2.9.9 is read as older than 3.0.0.
        QTest::newRow("older only") << feed(feedOffering({"2.0.0", "v2.9.9"})) << "upToDate"
                                    << "You are up to date";
        QTest::newRow("missing feed") << HttpTestResponse::withStatus(404, "not found") << "failed"
                                      << "Failed to check for updates";
        QTest::newRow("server error") << HttpTestResponse::withStatus(500) << "failed"
                                      << "Failed to check for updates";
        QTest::newRow("not XML") << feed("<rss><channel><item>") << "failed"
                                 << "Failed to check for updates";
        // The XML is valid and 9.0.0 would be newer, since trailing spaces are allowed. The
        // padding of 2 MiB alone makes this row fail.
        QTest::newRow("far too large") << feed(feedOffering({"9.0.0"}) + QByteArray(2 * 1024 * 1024, ' ')) << "failed"
                                       << "Failed to check for updates";
        // A readable feed that names no version is a failure and is not taken to mean up to date.
        QTest::newRow("no version") << feed("<rss><channel><item><title>x</title></item></channel></rss>") << "failed"
                                    << "Failed to check for updates";
    }

    void everyCheckOutcomeSetsTheStatus()
    {
        QFETCH(HttpTestResponse, answer);
        QFETCH(QString, status);
        QFETCH(QString, text);
        TempHome home;
        HttpTestServer feeds;
        HttpTestResponse held = answer;
        // Holding the answer keeps the check running, so the "checking" state can be looked at.
        held.hold = true;
        feeds.route(kFeedPath, held);
        pointAt(home, feeds);
        // With automatic checks off, start sends no request, and the single request counted at the
        // end belongs to the test's own check.
        writeText(Updater::filePath(), R"({"autoCheck":false})");
        auto updater = withFeedReader();
        waitTask(updater->start());
        QCOMPARE(updater->statusText(table("en")), QString());

        QSignalSpy changed(updater.get(), &Updater::changed);
        // The returned task ends while the answer is still held, so the outcome has to be awaited
        // through the status.
        waitTask(updater->check());
        QCOMPARE(updater->status(), QStringLiteral("checking"));
        QCOMPARE(updater->statusText(table("en")), QStringLiteral("Checking…"));
        // A second ask while the first runs joins it.
        waitTask(updater->check());
        // Waits until the request has reached the server. Released earlier, there would be nothing
        // to let go.
        QTRY_COMPARE(feeds.heldCount(), 1);

        // Announced before the release, because the warning may come as soon as the answer does.
        // Qt Test also fails the run if the announced warning never appears.
        if (status == QLatin1String("failed"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^update check: ")));
        feeds.releaseHeld();
        QTRY_COMPARE(updater->status(), status);
        QCOMPARE(updater->statusText(table("en")), text);
        // One change to "checking" and one to the outcome. The second ask added neither a change
        // nor a request.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(feeds.requestCount(), 1);
    }

    void failedFeedAddress()
    {
        // A host setting that is no host gives no address, and the check fails.
        TempHome home;
        // The slash and the question mark would turn the rest of the address into a path and a
        // query, so the value is refused as a whole.
        writeText(home.supportDir() + QStringLiteral("/prefs.json"), R"({"updateHost":"evil.example/x?"})");
        writeText(Updater::filePath(), R"({"autoCheck":false})");
        auto updater = withFeedReader();
        waitTask(updater->start());
        QVERIFY(updater->component()->feedUrl().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^update check: ")));
        // The check still runs without an address and reports its failure through the log and the
        // status.
        waitTask(updater->check());
        QTRY_COMPARE(updater->status(), QStringLiteral("failed"));
    }

    void newVersionTextCarriesTheVersion_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("text");
        // The version stands at a different place in the sentence from language to language, so
        // the rows cover several word orders.
        QTest::newRow("en") << QByteArray("en") << "New version 3.2.0 available";
        QTest::newRow("de") << QByteArray("de") << "Neue Version 3.2.0 verfügbar";
        QTest::newRow("ja") << QByteArray("ja") << "新バージョン 3.2.0 が利用可能です";
        QTest::newRow("zh") << QByteArray("zh") << "发现新版本 3.2.0";
        QTest::newRow("ru") << QByteArray("ru") << "Доступна новая версия 3.2.0";
    }

    void newVersionTextCarriesTheVersion()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, text);
        TempHome home;
        Updater updater;
        auto component = std::make_unique<ScriptedComponent>();
        // The plain pointer is taken before ownership moves to the updater, and it stays valid
        // while the updater keeps the component.
        ScriptedComponent* reporter = component.get();
        updater.setComponent(std::move(component));
        // The signal is handled directly, so status and version can be compared in the next lines
        // without waiting. No start, feed or file is needed.
        emit reporter->reported(platform::AutoUpdater::Outcome::NewVersion, QStringLiteral("3.2.0"));
        QCOMPARE(updater.status(), QStringLiteral("new"));
        QCOMPARE(updater.newVersion(), QStringLiteral("3.2.0"));
        QCOMPARE(updater.statusText(table(language.constData())), text);
    }
};

// The feed reader and the signal waits need the application object that this main creates.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
