// The state's plug-ins: which source is shown, loading every installed
// plug-in, restarting and dropping stopped ones, the switches of the plug-in
// cards, installing, removing and update checks. Real worker processes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/shutdown_work.h"
#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/event_recorder.h"
#include "support/fake_clock.h"
#include "support/fake_sources.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"

using namespace std::chrono_literals;
using plugin::PluginSource;

namespace {

// spin() loops forever, so a call to it runs into the worker's time limit and the plug-in is
// stopped. The tests use it to bring about a stop on demand; home() returns at once.
const QString kSpinner = QStringLiteral(
    "export function spin() { for (;;) {} }\n"
    "export function home() { return { sections: [] }; }\n");

// The path is also the key under which the state files errors, disabled manifests and restart
// times, so the tests look results up with the same string.
QString pluginFolder(const QString& name) { return AppState::pluginsDir() + QLatin1Char('/') + name; }

// Has to run before the AppState is constructed if the state is to start with these values, as
// PluginsFixture does.
void writePrefs(const QByteArray& json) { writeBytes(AppState::_prefsPath(), json); }

// The events of sources and plug-ins (not the pages opened).
QStringList eventNames(const EventRecorder& recorder)
{
    // Each event becomes one line, such as "plugin_disable plugin_id=echo"; several parameters are
    // joined by commas, and an event without any is just its name.
    QStringList names;
    for (const auto& event : recorder.events) {
        if (event.name == "page_open") continue;
        QStringList params;
        for (const auto& [key, value] : event.params) params << key + "=" + value;
        names << event.name + (params.isEmpty() ? QString() : " " + params.join(","));
    }
    return names;
}

// One line per snapshot entry, the name followed by its parameters as JSON, so that order and
// number format are compared as well.
QString snapshotText(const AppState& app)
{
    QStringList lines;
    for (const auto& [name, params] : app.analyticsSnapshot()) lines << name + " " + dumped(params);
    return lines.join("\n");
}

// A state in its own home with a clock that the test moves. Member order matters: members are
// destroyed in reverse, so the app goes first, while the clock its options refer to and the home
// its files lie in still exist.
struct PluginsFixture {
    TempHome home;
    FakeClock clock;
    std::unique_ptr<AppState> app;

    explicit PluginsFixture(const QByteArray& prefs = {}, plugin::InstallerSettings installer = {})
    {
        // Written before the state is made below, because the saved source already counts before
        // any plug-in is loaded.
        if (!prefs.isEmpty()) writePrefs(prefs);
        AppStateOptions options;
        options.clock = clock.fn();
        options.installer = std::move(installer);
        app = std::make_unique<AppState>(std::move(options));
    }
    ~PluginsFixture()
    {
        app->dispose();
        // dispose leaves the closing of workers to shutdown_work. Waiting for it here, up to 10 s,
        // keeps a worker from outliving the home folder it was started from.
        shutdown_work::drain(10s);
    }
    void load() { waitTask(app->loadPlugins()); }
};

}  // namespace

// Every test starts real worker processes through a fixture of its own. The language and the
// worker limits are global, so a test that changes one has to put it back.
class TestPlugins : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Several tests compare message texts, so the language is set to English whatever the
        // system uses.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        // Shortens the time a plug-in may take to answer, to the 1 s named in the stop message
        // below. With longer limits each call to spin() would hold up the run.
        plugin::workerLimits() = shortLimits();
    }

    // Runs after each test and each data row, when the fixture is already gone. It fails the test
    // if a worker process is left, and so covers cases that do not count workers themselves, such
    // as the plug-in refused for its taken id.
    void cleanup() { QTRY_COMPARE(pluginWorkerCount(), 0); }

    // Between start and load the state cannot know whether the saved plug-in works. It acts as if
    // it had a home and a discover page, while sourceId() already answers "local". Only the failed
    // load makes the state really local.
    void aSavedPluginCountsUntilTheLoadSaysOtherwise()
    {
        PluginsFixture f(R"({"source":"demo"})");
        // The script throws as it is loaded, so the plug-in fails at its start and ends up among
        // the errors under its folder.
        writePlugin(pluginFolder("demo"), {{"name", "Demo"}}, {{"index.js", "throw new Error('no luck');"}});
        AppState& app = *f.app;
        QVERIFY(!app.localMode());
        QVERIFY(app.hasHome());
        QVERIFY(app.hasDiscover());
        QCOMPARE(app.sourceId(), QString("local"));

        f.load();
        QVERIFY(app.pluginsLoaded());
        QCOMPARE(app.sourceId(), QString("local"));
        QVERIFY(app.localMode());
        QVERIFY(!app.hasHome());
        QCOMPARE(app.pluginErrors().keys(), QStringList{pluginFolder("demo")});
        QVERIFY2(app.pluginErrors().first().startsWith("Demo："), qPrintable(app.pluginErrors().first()));
        // The choice itself stays for a later start.
        QCOMPARE(internals(app)._sourceId, QString("demo"));
        QCOMPARE(dumped(AppState::_prefs().value("source", Json())), QString("\"demo\""));
    }

    // Three folders take the three ways through a load: "echo" runs, "off" is disabled and only
    // its manifest is kept, and "bad" becomes an error. The saved source is echo, so the load also
    // makes it the shown one.
    void aLoadStartsRegistersAndRecords()
    {
        PluginsFixture f(R"({"disabledPlugins":["off"],"source":"echo"})");
        copyFixturePlugin("echo", AppState::pluginsDir());
        writePlugin(pluginFolder("off"), {{"version", "0.3.0"}}, {{"index.js", ""}});
        writePlugin(pluginFolder("bad"), {{"id", "Bad"}}, {{"index.js", ""}});
        AppState& app = *f.app;
        QSignalSpy notified(&app, &AppState::anyAreaChanged);
        f.load();

        QCOMPARE(app.plugins().size(), 1);
        // Both sides must be pointers to the same type to compare. The check is for identity: the
        // registry holds the very copy that is in the list, not another with the same id.
        QVERIFY(app.sources().get("echo") == std::static_pointer_cast<Source>(app.plugins()[0]));
        // The state has hooked itself up to learn when the worker stops; the restart tests depend
        // on this.
        QVERIFY(bool(app.plugins()[0]->onStop));
        QCOMPARE(app.disabledManifests().keys(), QStringList{pluginFolder("off")});
        QCOMPARE(app.pluginErrors().keys(), QStringList{pluginFolder("bad")});
        QCOMPARE(app.sourceId(), QString("echo"));
        QVERIFY(app.remote());
        // echo offers a search, but no home and no discover page.
        QVERIFY(!app.hasHome());
        QVERIFY(!app.hasDiscover());
        // With neither a home nor a discover page to show, the state moves to the albums of the
        // library and saves that as the start page too.
        QCOMPARE(app.path(), QString("/library/albums"));
        QCOMPARE(dumped(AppState::_prefs().value("start", Json())), QString("\"/library/albums\""));
        QVERIFY(internals(app)._refreshTimer.isActive());
        // The delay depends on what asked for the refresh: 1000 ms after a load, 2000 ms after a
        // change of source and 0 after a change of language, as the tests below show.
        QCOMPARE(internals(app)._refreshTimer.interval(), 1000);
        QVERIFY(notified.count() >= 1);
        // plugin_count is 2: the running echo and the disabled "off" count, the one that failed
        // does not. Disabled plug-ins still get a plugin_state line of their own.
        QCOMPARE(
            snapshotText(app),
            QString("settings_state {\"ui_language\":\"system\",\"music_source\":\"echo\",\"mini_lyric\":\"true\","
                    "\"minimize_to_tray\":\"false\",\"mcp_enabled\":\"false\",\"plugin_count\":2}\n"
                    "plugin_state {\"plugin_id\":\"echo\",\"plugin_version\":\"1.0.0\",\"plugin_enabled\":\"true\"}\n"
                    "plugin_state {\"plugin_id\":\"off\",\"plugin_version\":\"0.3.0\",\"plugin_enabled\":\"false\"}"));

        // A reload replaces the running copy with a new one.
        const std::shared_ptr<PluginSource> first = app.plugins()[0];
        // "first" keeps the old copy alive across the reload. Its address therefore cannot be
        // reused, and the comparison of pointers below is meaningful.
        f.load();
        QCOMPARE(app.plugins().size(), 1);
        QVERIFY(app.plugins()[0] != first);
        // The old worker ends in its own time, so for a moment there may be two.
        QTRY_COMPARE(pluginWorkerCount(), 1);
        QVERIFY(app.sources().get("echo") == std::static_pointer_cast<Source>(app.plugins()[0]));
        QCOMPARE(internals(app).pluginGeneration, 2);
    }

    // An id belongs to whoever registered it first. The plug-in is started, found to clash and
    // closed again, and the source already there stays in place.
    void aTakenIdClosesThePlugin()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        AppState& app = *f.app;
        auto registered = std::make_shared<FakeSource>("echo");
        // Registered before the load, so the id is taken by the time the plug-in gets its turn.
        internals(app).sources.add(registered);
        f.load();
        QVERIFY(app.plugins().isEmpty());
        QVERIFY(app.sources().get("echo") == std::static_pointer_cast<Source>(registered));
        QCOMPARE(app.pluginErrors().value(pluginFolder("echo")), QString("id echo is already in use"));
    }

    void overlappingLoadsRunOneAfterAnother()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        AppState& app = *f.app;
        auto first = app.loadPlugins();
        auto second = app.loadPlugins();
        auto third = app.loadPlugins();
        // The last call is waited for first: it must finish by itself, without anyone having
        // waited for the earlier ones.
        waitTask(std::move(third));
        waitTask(std::move(first));
        waitTask(std::move(second));
        // The first load and one more that the two later calls share.
        QCOMPARE(internals(app).pluginGeneration, 2);
        QCOMPARE(app.pluginErrors(), (QMap<QString, QString>()));
        QCOMPARE(app.plugins().size(), 1);
        QVERIFY(app.sources().get("echo") == std::static_pointer_cast<Source>(app.plugins()[0]));
        // A load running inside another could register echo twice or leave the replaced copy
        // behind. One source and, soon after, one worker rule that out.
        QCOMPARE(app.sources().all().size(), 1);
        QTRY_COMPARE(pluginWorkerCount(), 1);
    }

    void setSourceChangesOnlyAnotherSource()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        AppState& app = *f.app;
        f.load();
        // One queued track, to tell whether a call empties the queue.
        internals(app).queue = {data::Track{}};
        EventRecorder events;
        // Removes what the load saved, so that the file's return would show a write.
        QFile::remove(AppState::_prefsPath());

        // "local" is already shown, so the call must have no effect at all: nothing saved, no
        // event, and the queue kept.
        app.setSource("local");
        QVERIFY(!QFile::exists(AppState::_prefsPath()));
        QVERIFY(events.events.isEmpty());
        QCOMPARE(app.queue().size(), 1);

        internals(app).nowPlayingOpen = true;
        // A real change empties the queue and closes the now-playing view, since both belonged to
        // the former source, and saves the choice.
        app.setSource("echo");
        QCOMPARE(app.sourceId(), QString("echo"));
        QCOMPARE(dumped(AppState::_prefs().value("source", Json())), QString("\"echo\""));
        QCOMPARE(eventNames(events), QStringList{"source_change music_source=echo"});
        QVERIFY(app.queue().isEmpty());
        QVERIFY(!app.nowPlayingOpen());
        QCOMPARE(internals(app)._refreshTimer.interval(), 2000);
    }

    // The window is 60 s with its end included: a second stop at exactly 60000 ms still counts as
    // too soon, one at 60001 ms earns a new restart. The clock is a fake one, so no row waits that
    // long.
    void aStoppedPluginIsRestartedOnceInItsWindow_data()
    {
        QTest::addColumn<int>("secondStopAfterMs");
        QTest::addColumn<bool>("restartedAgain");
        QTest::newRow("within the window") << 30000 << false;
        QTest::newRow("exactly at the window") << 60000 << false;
        QTest::newRow("after the window") << 60001 << true;
    }

    void aStoppedPluginIsRestartedOnceInItsWindow()
    {
        QFETCH(int, secondStopAfterMs);
        QFETCH(bool, restartedAgain);
        PluginsFixture f(R"({"source":"spinner"})");
        writePlugin(pluginFolder("spinner"), {{"name", "Spinner"}}, {{"index.js", kSpinner.toUtf8()}});
        AppState& app = *f.app;
        f.load();
        QCOMPARE(app.sourceId(), QString("spinner"));
        ToastRecorder toasts;

        // Stops the plug-in by a call that runs over the limit, and returns the copy that was
        // running. The copy is taken before the call, because by the time the call fails the list
        // may already hold another.
        const auto stop = [&app] {
            const std::shared_ptr<PluginSource> running = app.plugins().value(0);
            auto call = running->invoke("spin", Json());
            // The failure is expected and has no say in the result; what counts is what the state
            // does about the stop afterwards.
            try {
                waitTask(std::move(call));
            } catch (const SourceError&) {}
            return running;
        };
        // Restarted means a single plug-in in the list, a copy other than the old one, and that
        // same copy in the registry. Without the comparison with "old" the check could pass before
        // the stop was even handled.
        const auto restarted = [&app](const std::shared_ptr<PluginSource>& old) {
            return app.plugins().size() == 1 && app.plugins()[0] != old &&
                   app.sources().get("spinner") == std::static_pointer_cast<Source>(app.plugins()[0]);
        };

        const std::shared_ptr<PluginSource> first = stop();
        // The restart happens after the failed call has returned and has to start a new process,
        // hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(restarted(first), 20000);
        // The time of the restart is filed under the folder. The next stop is measured from it.
        QCOMPARE(internals(app).pluginRestarts.value(pluginFolder("spinner")), f.clock.now);
        QVERIFY(app.pluginErrors().isEmpty());

        f.clock.advance(std::chrono::milliseconds(secondStopAfterMs));
        const std::shared_ptr<PluginSource> second = stop();
        const QString stopText("Plugin did not respond within 1s and was disabled");
        if (restartedAgain) {
            QTRY_VERIFY_WITH_TIMEOUT(restarted(second), 20000);
            QVERIFY(app.pluginErrors().isEmpty());
            QVERIFY(toasts.texts.isEmpty());
        } else {
            // Too soon after the first restart, so the plug-in is dropped: out of the list and the
            // registry, with one message both as the folder's error and as a toast, and the local
            // source is shown.
            QTRY_VERIFY_WITH_TIMEOUT(app.plugins().isEmpty(), 20000);
            QVERIFY(!app.sources().get("spinner"));
            QCOMPARE(app.pluginErrors().value(pluginFolder("spinner")), stopText);
            QCOMPARE(toasts.texts, QStringList{stopText});
            QCOMPARE(app.sourceId(), QString("local"));
            // A stop reported late for the dropped copy changes nothing.
            app._pluginStopped(second.get());
            QCOMPARE(toasts.texts.size(), 1);
        }
    }

    void aFailedRestartDropsThePlugin()
    {
        PluginsFixture f;
        const QString folder =
            writePlugin(pluginFolder("spinner"), {{"name", "Spinner"}}, {{"index.js", kSpinner.toUtf8()}});
        AppState& app = *f.app;
        f.load();
        ToastRecorder toasts;
        // The running copy has loaded its script already and goes on working. Only the restart
        // reads the changed file, and it fails there, which gives a stop followed by a restart
        // that cannot succeed.
        writeBytes(folder + "/index.js", "throw new Error('gone');");
        auto call = app.plugins()[0]->invoke("spin", Json());
        QVERIFY_THROWS_EXCEPTION(SourceError, waitTask(std::move(call)));
        QTRY_VERIFY_WITH_TIMEOUT(app.plugins().isEmpty(), 20000);
        const QString text = app.pluginErrors().value(folder);
        // The error is that of the failed restart, not the message about the missing answer, and
        // the toast shows the same text.
        QVERIFY2(text.startsWith("Spinner：Error: gone"), qPrintable(text));
        QCOMPARE(toasts.texts, QStringList{text});
    }

    void switchingOffTheShownPluginShowsTheLocalSource()
    {
        PluginsFixture f(R"({"source":"echo"})");
        writePlugin(pluginFolder("echo"), {{"version", "1.0.0"}, {"permissions", {{"process", true}}}},
                    {{"index.js", "export function search() { return {}; }"}});
        AppState& app = *f.app;
        f.load();
        // The manifest asks to run programs, but asking grants nothing: the id must also be in the
        // saved allowPrograms list.
        QVERIFY(!app.plugins()[0]->allowPrograms());
        EventRecorder events;

        waitTask(app.setPluginEnabled("echo", false));
        QCOMPARE(dumped(AppState::_prefs().value("disabledPlugins", Json())), QString("[\"echo\"]"));
        // The order counts: the plug-in is recorded as disabled first, and the change of source
        // follows from it.
        QCOMPARE(eventNames(events),
                 (QStringList{"plugin_disable plugin_id=echo", "source_change music_source=local"}));
        // Unlike a failed load, which leaves the saved choice for a later start, switching the
        // plug-in off changes the choice itself to local.
        QCOMPARE(internals(app)._sourceId, QString("local"));
        QVERIFY(app.plugins().isEmpty());
        QCOMPARE(app.disabledManifests().keys(), QStringList{pluginFolder("echo")});
        QVERIFY(snapshotText(app).endsWith(
            "plugin_state {\"plugin_id\":\"echo\",\"plugin_version\":\"1.0.0\",\"plugin_enabled\":\"false\"}"));

        waitTask(app.setPluginEnabled("echo", true));
        // Switching it on again takes the id out of the list and leaves an empty list, not a
        // missing key.
        QCOMPARE(dumped(AppState::_prefs().value("disabledPlugins", Json())), QString("[]"));
        QCOMPARE(app.plugins().size(), 1);

        waitTask(app.setAllowPrograms("echo", true));
        QCOMPARE(dumped(AppState::_prefs().value("allowPrograms", Json())), QString("[\"echo\"]"));
        QVERIFY(app.plugins()[0]->allowPrograms());
    }

    void settingsOfAPluginChangeOnlyWhatDiffers()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        AppState& app = *f.app;
        f.load();
        const std::shared_ptr<PluginSource> echo = app.plugins()[0];
        QSignalSpy notified(&app, &AppState::anyAreaChanged);
        // An empty "server" is no change from what the plug-in has, so there is neither a
        // notification nor a settings file.
        waitTask(app.setPluginSettings(echo, {{"server", ""}}));
        QCOMPARE(notified.count(), 0);
        QVERIFY(!QFile::exists(echo->dataDir() + "/settings.json"));

        // Only the token differs now. One notification for the whole call, not one for each
        // setting given.
        waitTask(app.setPluginSettings(echo, {{"server", ""}, {"token", "abc"}}));
        QCOMPARE(notified.count(), 1);
        QCOMPARE(echo->setting("token"), QString("abc"));
    }

    // A plug-in that failed to start is uninstalled with an empty id, by its folder alone. Without
    // an id nothing filed under one can be matched, so its data folder stays and no event is
    // recorded.
    void uninstallingRemovesTheFolderAndForgetsTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("dataKept");
        QTest::newRow("a plug-in that failed to start") << QString() << QStringList() << true;
        QTest::newRow("an installed plug-in")
            << QString("echo") << QStringList{"plugin_uninstall plugin_id=echo"} << false;
    }

    void uninstallingRemovesTheFolderAndForgetsTheId()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, events);
        QFETCH(bool, dataKept);
        // The second id "z" shows that only the entries of echo are taken out of each list.
        PluginsFixture f(
            R"({"disabledPlugins":["echo","z"],"allowPrograms":["echo"],"pluginOrigins":{"echo":"o","z":"p"}})");
        const QString folder = copyFixturePlugin("echo", AppState::pluginsDir());
        const QString data = AppState::supportDir() + "/plugin-data/echo";
        writeBytes(data + "/storage.json", "{}");
        AppState& app = *f.app;
        // A noted update that must go together with the plug-in, or the state would go on offering
        // it.
        internals(app).pluginUpdates = {{"echo", "2.0.0"}};
        EventRecorder recorder;

        waitTask(app.uninstallPlugin(id, folder));
        QCOMPARE(eventNames(recorder), events);
        QVERIFY(!QFile::exists(folder));
        QCOMPARE(QFile::exists(data), dataKept);
        const Json prefs = AppState::_prefs();
        if (id.isEmpty()) {
            QCOMPARE(dumped(prefs["disabledPlugins"]), QString("[\"echo\",\"z\"]"));
            QCOMPARE(app.pluginUpdates().size(), 1);
        } else {
            QCOMPARE(dumped(prefs["disabledPlugins"]), QString("[\"z\"]"));
            QCOMPARE(dumped(prefs["allowPrograms"]), QString("[]"));
            QCOMPARE(dumped(prefs["pluginOrigins"]), QString("{\"z\":\"p\"}"));
            QVERIFY(app.pluginUpdates().isEmpty());
        }
        // The test did not call load() itself, so the plug-ins were loaded as part of the
        // uninstall.
        QVERIFY(app.pluginsLoaded());
    }

    // A plug-in folder that is a link to a developer's working copy: the
    // link goes, the working copy stays whole.
    void uninstallingALinkedFolderKeepsItsTarget()
    {
        PluginsFixture f;
        QTemporaryDir work;
        const QString copy = copyFixturePlugin("echo", work.path());
        const QString link = AppState::pluginsDir() + "/echo";
        QVERIFY(QDir().mkpath(AppState::pluginsDir()));
        // The plug-in folder is a link to the copy in "work". An uninstall that followed it while
        // deleting would empty the developer's folder.
        QVERIFY(QFile::link(copy, link));
        const QStringList before = filesBelow(copy);
        AppState& app = *f.app;
        f.load();
        QCOMPARE(app.plugins().size(), 1);

        waitTask(app.uninstallPlugin("echo", link));
        // Both checks are needed: exists() follows the link and would also be false for a link
        // whose target is gone, while isSymLink() looks at the link itself.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(link));
        QCOMPARE(filesBelow(copy), before);
        // Two empty lists would be equal too, so this makes sure that the comparison above had
        // files to compare.
        QVERIFY(!before.isEmpty());
    }

    void installingOverADisabledPluginReplacesIt()
    {
        // An ordinary literal: moc reads the slashes of a link in a raw one as a comment.
        PluginsFixture f("{\"disabledPlugins\":[\"echo\"],\"pluginOrigins\":{\"echo\":\"https://example.org/old\"}}");
        // The folder is called "old-echo" but the id is "echo". The install has to find the former
        // version by its id, since the folder names differ.
        writePlugin(pluginFolder("old-echo"), {{"id", "echo"}, {"version", "0.1.0"}}, {{"index.js", ""}});
        AppState& app = *f.app;
        f.load();
        QCOMPARE(app.disabledManifests().keys(), QStringList{pluginFolder("old-echo")});
        internals(app).pluginUpdates = {{"echo", "1.0.0"}};
        EventRecorder recorder;

        const QString source = copyFixturePlugin("echo", f.home.path() + "/download");
        // Installing takes two steps: the package is fetched and its manifest can be looked at,
        // and only the second call changes the installed plug-ins.
        plugin::PluginPackage package = waitTask(app.fetchPluginFolder(source));
        waitTask(app.installPluginPackage(package));
        // Counts as an update because a plug-in with this id was there, even though it was
        // disabled.
        QCOMPARE(eventNames(recorder),
                 QStringList{"plugin_install plugin_id=echo,plugin_version=1.0.0,is_update=true"});
        QVERIFY(!QFile::exists(pluginFolder("old-echo")));
        // The new version goes into a folder named after its id and stays disabled, because the id
        // is still in disabledPlugins.
        QCOMPARE(app.disabledManifests().keys(), QStringList{pluginFolder("echo")});
        QCOMPARE(app.disabledManifests().first().info.version, QString("1.0.0"));
        // Copied from a folder: no link to check for updates.
        QCOMPARE(dumped(AppState::_prefs()["pluginOrigins"]), QString("{}"));
        // The noted 1.0.0 is now the installed version, so the note has to go.
        QVERIFY(app.pluginUpdates().isEmpty());
    }

    // Version 1 asked for some programs and the user allowed them: an update
    // that asks for more turns the switch off until the user allows it again.
    void anUpdateAskingForMoreProgramsIsNotAllowedThem_data()
    {
        // "before" and "after" are the programs the two versions ask for; "kept" is whether the
        // permission survives. It does when everything in "after" is covered by "before". "*"
        // covers any program, so going from "*" to "sh" asks for less and going from "tool" to "*"
        // for more. With nothing asked before, there was nothing the user could have allowed.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("kept");
        QTest::newRow("the same") << QStringList{"tool"} << QStringList{"tool"} << true;
        QTest::newRow("fewer") << QStringList{"tool", "bin/helper"} << QStringList{"bin/helper"} << true;
        QTest::newRow("one more") << QStringList{"tool"} << QStringList{"tool", "sh"} << false;
        QTest::newRow("every program") << QStringList{"tool"} << QStringList{"*"} << false;
        QTest::newRow("every program before") << QStringList{"*"} << QStringList{"sh"} << true;
        QTest::newRow("none before") << QStringList{} << QStringList{"tool"} << false;
    }

    void anUpdateAskingForMoreProgramsIsNotAllowedThem()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(bool, kept);
        // Builds the permissions part of a manifest, for example {"process":["tool","sh"]}. An
        // empty list is written out as [], not left away.
        const auto programs = [](const QStringList& patterns) {
            Json list = Json::array();
            for (const QString& pattern : patterns) list.push_back(pattern.toStdString());
            return Json{{"process", list}};
        };
        PluginsFixture f(R"({"allowPrograms":["echo","other"]})");
        writePlugin(pluginFolder("echo"), {{"version", "1.0.0"}, {"permissions", programs(before)}},
                    {{"index.js", "export function search() { return {}; }"}});
        AppState& app = *f.app;
        f.load();
        QCOMPARE(app.plugins().size(), 1);
        // The id is in the saved list in every row, yet it has an effect only if the plug-in asks
        // for programs: the row "none before" starts out not allowed.
        QCOMPARE(app.plugins()[0]->allowPrograms(), !before.isEmpty());

        const QString update =
            writePlugin(f.home.path() + "/download/echo", {{"version", "2.0.0"}, {"permissions", programs(after)}},
                        {{"index.js", "export function search() { return {}; }"}});
        plugin::PluginPackage package = waitTask(app.fetchPluginFolder(update));
        // Asked before the install, so that the user can be told in advance. The answer has to
        // agree with what the install then does to the saved list.
        QCOMPARE(int(app.programsOnInstall(package.manifest)),
                 int(kept ? ProgramsOnInstall::kept : ProgramsOnInstall::withdrawn));
        waitTask(app.installPluginPackage(package));
        QCOMPARE(app.plugins().size(), 1);
        QCOMPARE(app.plugins()[0]->manifest().info.version, QString("2.0.0"));
        QCOMPARE(app.plugins()[0]->allowPrograms(), kept);
        // Only echo loses its entry. "other" belongs to another plug-in and stays in every row.
        QCOMPARE(dumped(AppState::_prefs()["allowPrograms"]),
                 kept ? QString(R"(["echo","other"])") : QString(R"(["other"])"));
        // Switched off, the next review of the same package says so.
        QCOMPARE(int(app.programsOnInstall(package.manifest)),
                 int(kept ? ProgramsOnInstall::kept : ProgramsOnInstall::notAllowed));
    }

    void updatesAreCheckedOncePerProcess()
    {
        HttpTestServer api;
        // Four plug-ins have a release waiting, but only two requests are expected. echo runs and
        // gets a newer version. "tagged" and "branch" are disabled; the first is offered an older
        // version, and the second comes from a link to a branch, which has no release to compare
        // with. "ghost" has a saved origin but no installed folder.
        api.route("/api/repos/acme/echo/releases/latest", HttpTestResponse::ok(R"({"tag_name":"v1.5.0"})"));
        api.route("/api/repos/acme/tagged/releases/latest", HttpTestResponse::ok(R"({"tag_name":"0.9"})"));
        api.route("/api/repos/acme/branch/releases/latest", HttpTestResponse::ok(R"({"tag_name":"9.0"})"));
        api.route("/api/repos/acme/ghost/releases/latest", HttpTestResponse::ok(R"({"tag_name":"9.0"})"));
        plugin::InstallerSettings installer;
        // Both addresses point at the test server, and the saved origins use the same base, so
        // they are recognised as links to releases without reaching the network.
        installer.webBase = QUrl(api.url(QString()));
        installer.apiBase = QUrl(api.url("/api"));
        const std::string site = api.url(QString()).toStdString();
        Json origins{{"echo", site + "/acme/echo"},
                     {"tagged", site + "/acme/tagged/releases/tag/v1.0.0"},
                     {"branch", site + "/acme/branch/tree/main/plugin"},
                     {"ghost", site + "/acme/ghost"}};
        const Json prefs{{"disabledPlugins", {"tagged", "branch"}}, {"pluginOrigins", origins}};
        PluginsFixture f(QByteArray::fromStdString(json::dump(prefs)), installer);
        copyFixturePlugin("echo", AppState::pluginsDir());
        writePlugin(pluginFolder("tagged"), {{"version", "1.0.0"}}, {{"index.js", ""}});
        writePlugin(pluginFolder("branch"), {{"version", "1.0.0"}}, {{"index.js", ""}});
        AppState& app = *f.app;
        f.load();
        // An update noted earlier that no longer holds. The check replaces the notes, so this one
        // must be gone afterwards.
        internals(app).pluginUpdates = {{"tagged", "1.1.0"}};

        waitTask(app.checkPluginUpdates());
        // The tag is "v1.5.0"; the leading "v" is dropped for the version.
        QCOMPARE(app.pluginUpdates(), (QMap<QString, QString>{{"echo", "1.5.0"}}));
        QCOMPARE(api.requestCount(), 2);
        QCOMPARE(api.requestCount("/api/repos/acme/branch/releases/latest"), 0);

        // Emptied by hand so that a second check that did its work again would fill it. It stays
        // empty and the request count stays at 2.
        internals(app).pluginUpdates.clear();
        waitTask(app.checkPluginUpdates());
        QVERIFY(app.pluginUpdates().isEmpty());
        QCOMPARE(api.requestCount(), 2);
    }

    void aLanguageChangeReachesThePlugins()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        AppState& app = *f.app;
        f.load();
        QCOMPARE(plugin::pluginLanguage(), QString("en"));
        // Chinese in traditional script is passed to plug-ins as "zh-TW", a language with a region
        // instead of a script.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("zh"), QStringLiteral("Hant")));
        QCOMPARE(plugin::pluginLanguage(), QString("zh-TW"));
        QVERIFY(internals(app)._refreshTimer.isActive());
        // Refreshes without delay, because texts already loaded may be in the former language. The
        // timer still counts as active, as the event loop has not run since the change.
        QCOMPARE(internals(app)._refreshTimer.interval(), 0);
        // The language is global, and the tests that follow compare English texts.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        QCOMPARE(plugin::pluginLanguage(), QString("en"));
    }

    void shutDownClosesEveryWorker()
    {
        PluginsFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        writePlugin(pluginFolder("second"), {}, {{"index.js", kSpinner.toUtf8()}});
        AppState& app = *f.app;
        f.load();
        QCOMPARE(app.plugins().size(), 2);
        QTRY_COMPARE(pluginWorkerCount(), 2);
        // Keeps both copies in hand, to compare the list with them after the shut-down.
        const QList<std::shared_ptr<PluginSource>> running = app.plugins();
        app.dispose();
        // dispose returns before the workers are gone: it hands their closing to shutdown_work,
        // where it is still pending. drain returns true once all of it is done within the 10 s.
        QVERIFY(shutdown_work::pending() > 0);
        QVERIFY(shutdown_work::drain(10s));
        QTRY_COMPARE(pluginWorkerCount(), 0);
        // A load that ends after the shut-down registers nothing.
        waitTask(app.loadPlugins());
        // The list still holds the same two copies, neither emptied by dispose nor replaced by the
        // late load. The fixture's destructor calls dispose once more after this, so a second call
        // must do no harm.
        QVERIFY(app.plugins() == running);
    }
};

QTEST_MAIN(TestPlugins)
#include "tst_plugins.moc"
