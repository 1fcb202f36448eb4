// PluginSource: a plug-in folder as a music source, over real worker processes.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"

using namespace std::chrono_literals;
using plugin::PluginSource;

namespace {

QString failureOf(QCoro::Task<void>&& task)
{
    try {
        waitTask(std::move(task));
    } catch (const SourceError& error) {
        return sourceErrorKindName(error.kind()) + QStringLiteral(": ") + error.message();
    }
    return QStringLiteral("no error");
}

}  // namespace

class TestPluginSource : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    std::shared_ptr<PluginSource> start(const QString& folder)
    {
        return waitTask(PluginSource::start(folder, false, dir_.path() + "/data"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        l10n::setL(l10n::l10nForTag("en"));
        plugin::setPluginLanguage("en");
        plugin::workerLimits() = shortLimits();
    }

    void startPluginsRecordsEveryOutcome()
    {
        const QString root = dir_.path() + "/plugins";
        copyFixturePlugin("echo", root);
        writePlugin(root + "/.staging", {{"id", "staging"}}, {{"index.js", ""}});
        writePlugin(root + "/zz-copy", {{"id", "echo"}}, {{"index.js", ""}});
        writePlugin(root + "/off", {{"name", "Off"}}, {{"index.js", ""}});
        writePlugin(root + "/bad", {{"id", "Bad"}}, {{"index.js", ""}});
        writePlugin(root + "/newer", {{"minAppVersion", "9.0"}, {"name", "Newer"}}, {{"index.js", ""}});
        writeBytes(root + "/empty/index.js", "");

        QMap<QString, QString> errors;
        QMap<QString, plugin::PluginManifest> disabled;
        const auto started =
            waitTask(plugin::startPlugins(root, {}, dir_.path() + "/data", {"off"}, &errors, {}, &disabled));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0]->id(), QString("echo"));
        QCOMPARE(disabled.keys(), QStringList{root + "/off"});
        QCOMPARE(errors.value(root + "/zz-copy"), QString("Duplicate plugin id: echo"));
        QCOMPARE(errors.value(root + "/empty"), QString("empty: missing plugin.json"));
        QCOMPARE(errors.value(root + "/newer"), QString("Newer requires Melvanto 9.0 or later"));
        QCOMPARE(errors.value(root + "/bad"),
                 QString("bad：id \"Bad\" may only contain lowercase letters, digits, and . _ -"));
        QCOMPARE(errors.size(), 4);
        waitTask(started[0]->close());
    }

    void callsComeBackAsRecords()
    {
        auto source = start(copyFixturePlugin("echo", dir_.path() + "/calls"));
        QCOMPARE(source->ops(), QSet<QString>{"search"});
        const SearchResult result = waitTask(source->search("blue", SearchKind::tracks));
        QCOMPARE(result.tracks.size(), 1);
        QCOMPARE(result.tracks[0].name, QString("blue"));
        QCOMPARE(result.tracks[0].source, QString("echo"));

        const Json tagged = waitTask(source->invoke("echo", {{"sections", {{{"tracks", {{{"id", "1"}}}}}}}}));
        QCOMPARE(dumped(tagged), QString(R"({"sections":[{"tracks":[{"id":"1","source":"echo"}]}]})"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->album("x"); }()),
                 QString("unsupported: album is not exported"));
        waitTask(source->close());
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("echo", Json()); }()),
                 QString("failed: Echo has stopped"));
    }

    void settingsSwitchOperationsAndAreSaved()
    {
        auto source = start(copyFixturePlugin("remote", dir_.path() + "/settings"));
        QVERIFY(source->ops().contains("comments"));
        QVERIFY(!source->can("comments"));
        source->setSetting("comments", "true");
        QVERIFY(source->can("comments"));
        const QString file = source->dataDir() + "/settings.json";
        QCOMPARE(fileBytes(file), QByteArray(R"({"comments":"true"})"));
        QCOMPARE(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        waitTask(source->close());
    }

    void resultsOfTheWrongShapeFail()
    {
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/shapes"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->home(); }()),
                 QString("failed: Misbehaving.home did not return an object"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->playlists(); }()),
                 QString("failed: Misbehaving.playlists did not return an array"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->stream("x"); }()),
                 QString("failed: Misbehaving returned an invalid stream URL"));
        waitTask(source->close());
    }

    void fileStreamsMustStayInside()
    {
        const QString folder =
            writePlugin(dir_.path() + "/files", {{"name", "Files"}},
                        {{"index.js", "export const stream = ({id}) => ({url: id});"}, {"audio/a.wav", "RIFF"}});
        writeBytes(dir_.path() + "/outside.wav", "RIFF");
        QVERIFY(QFile::link(folder + "/audio/a.wav", dir_.path() + "/link-in.wav"));
        QVERIFY(QFile::link(dir_.path() + "/outside.wav", folder + "/audio/out.wav"));
        auto source = start(folder);
        const auto stream = [&](const QString& url) {
            return failureOf([&]() -> QCoro::Task<void> { co_await source->stream(url); }());
        };
        QCOMPARE(stream("FILE://" + folder + "/audio/a.wav"), QString("no error"));
        QCOMPARE(stream("HTTPS://example.org/a.mp3"), QString("no error"));
        QCOMPARE(stream("file://" + folder + "/audio/out.wav"),
                 QString("failed: Files returned an invalid stream URL"));
        QCOMPARE(stream("file://" + folder + "/audio/gone.wav"),
                 QString("failed: Files returned an invalid stream URL"));
        QCOMPARE(stream("ftp://example.org/a"), QString("failed: Files returned an invalid stream URL"));
        waitTask(source->close());
    }

    void aWorkerThatIgnoresCloseIsEnded()
    {
        plugin::workerLimits().entry = 20s;
        plugin::workerLimits().grace = 20s;
        plugin::workerLimits().call = 60s;
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/stuck"));
        plugin::workerLimits() = shortLimits();
        bool stopped = false;
        source->onStop = [&](PluginSource*) { stopped = true; };
        auto spinning = [](std::shared_ptr<PluginSource> s) -> QCoro::Task<void> {
            co_await s->invoke("spin", Json());
        }(source);
        QTest::qWait(100);
        waitTask(source->close());
        QVERIFY(!stopped);  // closing is no stop
        QCOMPARE(failureOf(std::move(spinning)), QString("failed: Misbehaving has stopped"));
    }

    void aStopIsReportedOnce()
    {
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/stop"));
        int stops = 0;
        source->onStop = [&](PluginSource*) { ++stops; };
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("spin", Json()); }()),
                 QString("failed: Plugin did not respond within 1s and was disabled"));
        QTRY_COMPARE(stops, 1);
        QCOMPARE(*source->stopReason(), QString("Plugin did not respond within 1s and was disabled"));
        waitTask(source->close());
        QCOMPARE(stops, 1);
    }
};

QTEST_GUILESS_MAIN(TestPluginSource)
#include "tst_plugin_source.moc"
