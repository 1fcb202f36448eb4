/*
 * Starts the application state in a temporary home and checks what it makes of the settings file,
 * what it writes back, and what its timers and its shutdown do. Tests prepare files first and then
 * construct the state, because it reads them on construction. Where a state is created, the test
 * ends its work with dispose while the temporary home still exists. Results that need the event
 * loop are polled, and private fields are set directly to stand for a user's change.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include "cache/image_cache.h"
#include "core/files.h"
#include "l10n/l10n.h"
#include "state/app_state.h"
#include "state/mcp_service.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"

using namespace std::chrono_literals;

namespace {

// Lowers the limit of the image cache for one scope. The cache is a single instance for the whole
// process, and a failed check returns early from the test, so the destructor does the resetting.
// It goes back to kMaxBytes, not to the value before, so nested use would lose the outer limit.
class ImageCacheLimit {
public:
    explicit ImageCacheLimit(qint64 bytes) { ImageDiskCache::instance().setMaxBytes(bytes); }
    ~ImageCacheLimit() { ImageDiskCache::instance().setMaxBytes(ImageDiskCache::kMaxBytes); }
};

}  // namespace

class TestAppState : public QObject {
    Q_OBJECT

private slots:
    void firstStartTakesDefaults()
    {
        TempHome home;
        AppState app;
        QCOMPARE(app.backStack(), QStringList{"/library/albums"});
        QCOMPARE(app.path(), QStringLiteral("/library/albums"));
        QCOMPARE(internals(app)._sourceId, QStringLiteral("local"));
        QCOMPARE(app.volume(), 0.72);
        QVERIFY(!app.muted());
        QCOMPARE(app.lang(), QStringLiteral("system"));
        QCOMPARE(app.mcpConfig(), McpConfig());
        QVERIFY(app.repeat());
        QVERIFY(!app.playing());
        QCOMPARE(app.npTab(), NpTab::lyrics);
        QCOMPARE(app.libraryTab(), 1);
        QVERIFY(!QFile::exists(AppState::_prefsPath()));  // construction writes nothing
        app.dispose();
    }

    void settingsAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("lang");
        // Numbers out of range are brought to the nearest end, 1.5 to 1.0 and -1 to 0.0, instead
        // of being replaced by the default.
        QTest::newRow("volume above one") << QByteArray(R"({"volume":1.5})") << 1.0 << false << "/library/albums"
                                          << "system";
        QTest::newRow("volume below zero") << QByteArray(R"({"volume":-1})") << 0.0 << false << "/library/albums"
                                           << "system";
        // Text is not converted: the result is the default 0.72, not 0.5.
        QTest::newRow("volume as text") << QByteArray(R"({"volume":"0.5"})") << 0.72 << false << "/library/albums"
                                        << "system";
        // The text "true" does not count as the boolean, so the sound stays on.
        QTest::newRow("muted as text") << QByteArray(R"({"muted":"true"})") << 0.72 << false << "/library/albums"
                                       << "system";
        QTest::newRow("muted") << QByteArray(R"({"muted":true,"volume":0.25})") << 0.25 << true << "/library/albums"
                               << "system";
        QTest::newRow("saved start and language")
            << QByteArray(R"({"start":"/home","lang":"de"})") << 0.72 << false << "/home"
            << "de";
        QTest::newRow("wrong kinds") << QByteArray(R"({"start":5,"lang":["de"]})") << 0.72 << false << "/library/albums"
                                     << "system";
        QTest::newRow("not an object") << QByteArray("[1]") << 0.72 << false << "/library/albums"
                                       << "system";
        // A file that cannot be parsed does not stop the start; every value falls back to its
        // default.
        QTest::newRow("unparsable") << QByteArray("{\"volume\":") << 0.72 << false << "/library/albums"
                                    << "system";
    }
    void settingsAreReadLeniently()
    {
        QFETCH(QByteArray, prefs);
        TempHome home;
        writeBytes(AppState::_prefsPath(), prefs);
        AppState app;
        QTEST(app.volume(), "volume");
        QTEST(app.muted(), "muted");
        QTEST(app.path(), "start");
        QTEST(app.lang(), "lang");
        app.dispose();
    }

    void structuredSettings()
    {
        TempHome home;
        // Ids and list items are more tolerant than the volume: the number 7 becomes the id "7"
        // and 3 the item "3". A layout that is not a list, like "bad", counts as not saved, and
        // the port given as "80" comes out as 1024.
        writeBytes(AppState::_prefsPath(), R"({"source":"demo","accountIds":{"demo":"a1","n":7},
            "homeLayout":{"/home":["shelf:10",3],"bad":"x"},"mcp":{"enabled":true,"port":"80"}})");
        AppState app;
        QCOMPARE(internals(app)._sourceId, QStringLiteral("demo"));
        QCOMPARE(app.accountIds().value("demo"), QStringLiteral("a1"));
        QCOMPARE(app.accountIds().value("n"), QStringLiteral("7"));
        QCOMPARE(app.savedHomeLayout("/home"), std::optional<QStringList>({"shelf:10", "3"}));
        QVERIFY(!app.savedHomeLayout("bad"));
        QVERIFY(app.mcpConfig().enabled);
        QCOMPARE(app.mcpConfig().port, 1024);
        app.dispose();
    }

    void settingsWritesMergeIntoTheFile()
    {
        TempHome home;
        writeBytes(AppState::_prefsPath(), R"({"volume":0.5,"mine":{"x":1},"lang":"de"})");
        // Carries one key only; volume and the nested "mine" must survive, in their old order.
        AppState::_savePrefs(Json{{"lang", "fr"}});
        // The new value is visible in memory here, before the test has made sure that it reached
        // the disk.
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"volume":0.5,"mine":{"x":1},"lang":"fr"})"));
        QVERIFY(home.prefsWritten());
        QCOMPARE(fileBytes(AppState::_prefsPath()), QByteArray(R"({"volume":0.5,"mine":{"x":1},"lang":"fr"})"));
        // Other users of the machine must not be able to read the settings.
        QVERIFY(!(QFile::permissions(AppState::_prefsPath()) & (QFile::ReadGroup | QFile::ReadOther)));
    }

    void unparsableSettingsAreKeptAsideNotWiped()
    {
        TempHome home;
        writeBytes(AppState::_prefsPath(), "{\"volume\":0.5,");
        AppState app;
        // Has to be registered before the write that causes the warning. Qt Test also fails the
        // test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: .*kept as"));
        internals(app).volume = 0.4;
        internals(app).player._writeVolume();
        // Nothing could be merged from the broken file, so only the two values just written are
        // there.
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"volume":0.4,"muted":false})"));
        QVERIFY(home.prefsWritten());
        // The user's old bytes are moved aside unchanged, so they can still be repaired by hand.
        QCOMPARE(fileBytes(AppState::_prefsPath() + ".bad"), QByteArray("{\"volume\":0.5,"));
        app.dispose();
    }

    // In the settings file's place, something no write may replace: the
    // program goes on with the new values, and says once that they will
    // not outlive this run.
    void unwritableSettingsAreToldOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("larger than the program reads") << "large";
    }
    void unwritableSettingsAreToldOnce()
    {
        QFETCH(QString, kind);
        TempHome home;
        const QString path = AppState::_prefsPath();
        const QByteArray native = QFile::encodeName(path);
        // Neither mkfifo nor the file helper's target can be relied on without the folder, so it
        // is made first.
        QVERIFY(QDir().mkpath(AppState::supportDir()));
        // Opening a pipe for reading normally blocks until someone writes to it, so a plain read
        // at the start would hang here.
        if (kind == "pipe") QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        if (kind == "large") {
            writeBytes(path, R"({"volume":0.5})");
            // Grows the file to one byte past the limit; the added part is a hole that takes
            // hardly any disk space.
            QCOMPARE(::truncate(native.constData(), files::kReadLimit + 1), 0);  // sparse
        }
        ToastRecorder toasts;
        AppState app;
        // Also holds for the large file, although it begins with a valid volume of 0.5: it is not
        // read in part.
        QCOMPARE(app.volume(), 0.72);
        for (const double volume : {0.3, 0.2}) {
            // Each registration covers a single message, so it is repeated for each of the two
            // writes. The warning comes both times, the toast only once.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: cannot read .*; settings not written$"));
            internals(app).volume = volume;
            internals(app).player._writeVolume();
            QVERIFY(home.prefsWritten());
        }
        QTRY_COMPARE(toasts.texts, QStringList{l10n::L().toastSettingsNotSaved(path)});
        // The last value set is kept in memory for this run, although it never reached the disk.
        QCOMPARE(AppState::_prefs().value("volume", 0.0), 0.2);
        // Shows that the pipe and the folder were not replaced by a regular file.
        QCOMPARE(QFileInfo(path).isFile(), kind == "large");
        app.dispose();
    }

    void playerSaveTimerIsNotPushedBack()
    {
        TempHome home;
        AppState app;
        QVERIFY(!internals(app).playerSaveTimer.isActive());
        app.notifyListeners(StateArea::queue);
        QVERIFY(internals(app).playerSaveTimer.isActive());
        QThread::msleep(300);  // without the event loop: the save cannot run in between
        const int left = internals(app).playerSaveTimer.remainingTime();
        app.notifyListeners(StateArea::playback);
        // Had the second notification restarted the timer, the remaining time would be about 300
        // ms above left. Under constant changes such a timer would never fire and nothing would be
        // saved.
        QVERIFY(internals(app).playerSaveTimer.remainingTime() <= left);
        QVERIFY(left < 1900);  // coarse timers may round up a little
        app.dispose();
    }

    void disposeWritesPendingVolumeAndStopsMcpSilently()
    {
        TempHome home;
        AppState app;
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        internals(app).volume = 0.3;
        internals(app).muted = true;
        // Stands for a change of volume whose delayed write has not run yet; dispose must not lose
        // it.
        internals(app).volumeSaveTimer.start();  // a change less than 500 ms old
        QVERIFY(!app.hasMcp());

        app.dispose();
        QVERIFY(!internals(app).volumeSaveTimer.isActive());
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"volume":0.3,"muted":true})"));
        QVERIFY(app.hasMcp());  // created only to be stopped
        QVERIFY(!app.mcp().listening());
        // Neither the written volume nor the stopping of the service may reach listeners during
        // shutdown.
        QCOMPARE(notifications.size(), 0);
        QVERIFY(!internals(app)._trimTimer.isActive());

        app.notifyListeners(kAllStateAreas);  // after dispose: no listener hears anything
        QCOMPARE(notifications.size(), 0);
    }

    void mcpStopsOnceWithoutNotifying()
    {
        TempHome home;
        AppState app;
        QSignalSpy notifications(&app, &AppState::anyAreaChanged);
        // Asking for the service creates it, so here dispose meets one that already exists, unlike
        // in the test before.
        QSignalSpy stops(&app.mcp(), &McpService::stopped);
        app.dispose();
        QCOMPARE(stops.size(), 1);
        // The first argument of the signal is false for this silent stop.
        QCOMPARE(stops.at(0).at(0).toBool(), false);
        QCOMPARE(notifications.size(), 0);
    }

    void trimTimerTrimsTheThreeCaches()
    {
        TempHome home;
        const QString support = AppState::supportDir();
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        // Result store: three 1000-byte results against a 2000-byte limit.
        for (int i = 0; i < 3; ++i) {
            const QString entry = QStringLiteral("%1/cache/api/ns/%2.json").arg(support).arg(i, 24, 10, QChar('0'));
            writeBytes(entry, QByteArray(1000, 'x'));
            // Each file is a second younger than the one before, which gives the files a clear
            // order of age.
            setModified(entry, old.addSecs(i));
        }
        // Images: two 1000-byte files against a 1500-byte limit.
        for (int i = 0; i < 2; ++i) {
            // The number is padded with zeros to 40 characters, so 1 becomes 39 zeros and a 1.
            const QString image = QStringLiteral("%1/cache/images/ab/%2").arg(support).arg(i, 40, 10, QChar('0'));
            writeBytes(image, QByteArray(1000, 'y'));
            setModified(image, old.addSecs(i));
        }
        // Audio: a download left behind long ago.
        writeBytes(support + "/cache/audio/ns/left.tmp", "z");
        setModified(support + "/cache/audio/ns/left.tmp", old);

        // Must be in force before the timer of the state below fires, or the two images would fit
        // the normal limit.
        ImageCacheLimit imageLimit(1500);
        AppStateOptions options;
        options.trimDelay = 50ms;
        options.storeLimits.maxBytes = 2000;
        AppState app(options);
        // All three results are still there right after construction; the trimming waits for the
        // delay of 50 ms.
        QCOMPARE(filesBelow(support + "/cache/api").size(), 3);
        // 3000 bytes exceed the limit of 2000, so at least one file has to go. How many beyond
        // that is left open.
        QTRY_VERIFY(filesBelow(support + "/cache/api").size() < 3);
        // 2000 bytes exceed 1500, and removing one image brings them to 1000, so exactly one
        // remains.
        QTRY_COMPARE(filesBelow(support + "/cache/images").size(), 1);
        QTRY_VERIFY(!QFile::exists(support + "/cache/audio/ns/left.tmp"));
        app.dispose();
    }

    void obsoletePageCacheIsRemoved()
    {
        TempHome home;
        // The file lies in a subfolder, so removing the old cache has to work through the whole
        // tree.
        writeBytes(AppState::supportDir() + "/page-cache/a/b.bin", "x");
        AppState app;
        QTRY_VERIFY(!QDir(AppState::supportDir() + "/page-cache").exists());
        app.dispose();
    }

    void supportFolderFollowsTheEnvironment()
    {
        TempHome home;
        // The path is asked for while the temporary home is in place, so it must not come from the
        // real home of the user.
        QCOMPARE(AppState::supportDir(), home.supportDir());
        QCOMPARE(AppState::_prefsPath(), home.supportDir() + "/prefs.json");
    }
};

QTEST_MAIN(TestAppState)
#include "tst_app_state.moc"
