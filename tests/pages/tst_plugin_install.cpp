// The plug-in install dialog over the real installer, an in-test code host
// and real plug-in workers: fetching, reviewing and installing; updating over
// an installed plug-in; the failures of a fetch and of an install; a folder
// from the desktop's chooser; and the staged package's fate when the dialog
// goes back, closes, or hears from a fetch it no longer waits for.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>

#include "core/files.h"
#include "core/shutdown_work.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/common/dialog_parts.h"
#include "pages/common/plugin_dialog.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugin_install/install_steps.h"
#include "platform/folder_picker.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/english.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/light_pixels.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/test_zip.h"
#include "support/toast_recorder.h"
#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"

using namespace std::chrono_literals;
using plugin_install::InstallFlowState;

namespace {

// A plug-in the worker can run: it searches, so it offers the search capability.
QList<ZipEntry> playerFiles(const QString& prefix, const QString& version, const QString& extra = {})
{
    // The extra text lands right after the closing quote of the description, so it must begin with
    // a comma, as in ,"minAppVersion":"3.0.1"; left empty, the JSON is still valid. Both places
    // are filled by one arg() call, so a percent sign in the extra text is not taken for a
    // placeholder.
    const QString manifest =
        QStringLiteral(R"({"id":"player","name":"Player","version":"%1","description":"Plays things"%2})")
            .arg(version, extra);
    // The prefix goes in front of both entry names: an empty one puts plugin.json at the root of
    // the archive, "player/" puts everything inside one top folder. The tests install from both
    // layouts.
    return {{prefix + "plugin.json", manifest.toUtf8()},
            {prefix + "index.js", "export function search(params) { return { tracks: [] }; }"}};
}

// Builds the code host's answer about its latest release. The asset link may point to any address,
// so the fixture can serve the zip from the same server as the API.
QByteArray releaseJson(const QString& tag, const QString& published, const QString& asset)
{
    // The triple braces make an array holding one object with two keys; with one pair fewer the
    // JSON library would read the contents differently.
    const Json release = {
        {"tag_name", json::toStd(tag)},
        {"published_at", json::toStd(published)},
        {"assets", Json::array({{{"name", "player.zip"}, {"browser_download_url", json::toStd(asset)}}})}};
    return QByteArray::fromStdString(json::dump(release));
}

// Answers the folder chooser with a folder given beforehand.
struct ChosenFolder {
    // Read when the chooser is called, not when picker() is, so it can still be changed after the
    // picker is registered.
    QString folder;
    QString confirmLabel;
    // The returned function keeps a pointer to this object. The object must outlive its
    // registration, which is why the tests register an empty picker once the choice has been made.
    platform::FolderPicker picker()
    {
        return [this](QWidget*, const QString& confirm, std::function<void(QString)> chosen) {
            confirmLabel = confirm;
            // The answer comes from a later pass of the event loop, so the caller has returned
            // before it hears the choice. The folder is copied into the timer's function, which
            // therefore does not depend on this object.
            QTimer::singleShot(0, [chosen, answer = folder] { chosen(answer); });
        };
    }
};

// Owns everything a dialog test needs. The order of the members matters: the temporary home is
// made first and destroyed last, the servers exist before the app state that is given their
// addresses, and the window goes before the app state its dialog refers to.
struct InstallFixture {
    TempHome home;
    // The code host's API, also serving downloads and direct links, and its
    // web site, whose links are the repository references.
    HttpTestServer api;
    HttpTestServer web;
    std::unique_ptr<AppState> app;
    QWidget window;

    explicit InstallFixture(const QByteArray& prefs = {})
    {
        // The preferences have to be on disk before the app state exists, so that it finds them
        // whenever it first reads them. Empty preferences write no file at all.
        if (!prefs.isEmpty()) writeBytes(AppState::_prefsPath(), prefs);
        AppStateOptions options;
        // A short reference such as acme/player is resolved against the web base, while release
        // queries go to the API base under /api. Both point at local servers, so these tests do
        // not reach the real code host.
        options.installer.webBase = QUrl(web.url(QString()));
        options.installer.apiBase = QUrl(api.url(QStringLiteral("/api")));
        app = std::make_unique<AppState>(std::move(options));
        window.resize(1000, 900);
        // Focus checks and key presses need a window that is really on screen, so the constructor
        // waits for it to be exposed.
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~InstallFixture()
    {
        // The order of the teardown matters: the dialog works on the app state by reference, so it
        // is closed first. The pass of the event loop lets deferred deletions run, then the app
        // state is disposed of, and last the remaining shutdown work gets up to ten seconds to
        // finish.
        if (plugin_ui::shownPluginDialog()) OverlayHost::of(&window)->closeEntry(OverlayHost::Kind::pluginDialog);
        QTest::qWait(0);
        app->dispose();
        shutdown_work::drain(10s);
    }

    // The port belongs to the label here, because the test's web site does not listen on a
    // standard one.
    QString codeHost() const { return QStringLiteral("127.0.0.1:%1").arg(web.port()); }
    // Kept out of the constructor so that a test can first write the plug-in folders that the load
    // should find.
    void load() { waitTask(app->loadPlugins()); }

    // Without a link the dialog opens on an empty link field; with one it starts fetching at once.
    // The result is null if the dialog shown is not an install dialog.
    InstallFlowState* open(std::optional<QString> link = std::nullopt)
    {
        plugin_install::showInstallPlugin(&window, *app, std::move(link));
        return shown();
    }
    // Looks the dialog up anew on each call. The pointer belongs to the dialog, so a test must not
    // use it, or a step taken from it, once the dialog has closed.
    static InstallFlowState* shown()
    {
        plugin_ui::PluginDialogLayer* layer = plugin_ui::shownPluginDialog();
        return layer ? qobject_cast<InstallFlowState*>(layer->card()->content()) : nullptr;
    }
    static void type(InstallFlowState* flow, const QString& text)
    {
        // The text is sent as single key presses, so the field reacts as it would to a user. It is
        // added to what the field holds; nothing is cleared first.
        QLineEdit* field = flow->linkStep()->field();
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Types the link, presses Next and waits for the review.
    static bool fetch(InstallFlowState* flow, const QString& link)
    {
        type(flow, link);
        click(flow->linkStep()->nextButton());
        // A fetch that fails brings no review step, so this returns false after 20 seconds instead
        // of hanging. Callers wrap it in QVERIFY, since the steps after it use the review without
        // a null check.
        return QTest::qWaitFor([flow] { return flow->reviewStep() != nullptr; }, 20000);
    }
    static QStringList staging()
    {
        // The names begin with a dot, which makes them hidden on Unix, so the listing would leave
        // them out without the Hidden flag. One entry means a package is staged; an empty list
        // means it was used up or deleted.
        return QDir(AppState::pluginsDir()).entryList({".staging-*"}, QDir::Dirs | QDir::Hidden);
    }
    std::shared_ptr<plugin::PluginSource> running(const QString& id) const
    {
        // Goes by the id of the plug-in, not by its folder. A disabled plug-in and one that failed
        // to start both give null here.
        for (const auto& source : app->plugins())
            if (source->id() == id) return source;
        return nullptr;
    }
};

// The animation clock stepped by hand while it lives.
struct InstallClock {
    // The clock is registered after the member is built and taken away before it is destroyed, so
    // the animations do not hold a pointer to a dead clock. Made after the fixture, it also goes
    // before it, and the teardown runs on the normal clock.
    InstallClock() { motion::setClock(&manual); }
    ~InstallClock() { motion::setClock(nullptr); }
    motion::ManualClock manual;
};

}  // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// ending in _data. The dialog tests each build their own fixture, so no installed plug-in or
// preference carries over; the last two tests call plain functions and need none.
class TestPluginInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts are written in English, so the app's language and that of the
        // plug-ins are both fixed. The worker limits go back to their defaults.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
        plugin::workerLimits() = plugin::WorkerLimits();
    }

    // A repository's release is fetched, reviewed and installed; the plug-in
    // then runs in its worker and remembers where it came from.
    void fetchReviewAndInstall()
    {
        InstallFixture f;
        // The date is taken from the real clock because the dialog compares it with the present.
        // Forty days make one whole month of 30 days, hence "1 mo ago" below, with enough room
        // that the length of the run does not matter.
        f.api.route("/api/repos/acme/player/releases/latest",
                    HttpTestResponse::ok(
                        releaseJson("v1.2.0", QDateTime::currentDateTimeUtc().addDays(-40).toString(Qt::ISODate),
                                    f.api.url("/dl/player.zip")),
                        "application/json"));
        // The permission names one host and also "*". The wildcard wins, so the review is expected
        // to say "Any website" rather than name the host.
        f.api.route("/dl/player.zip", HttpTestResponse::ok(zipArchive(playerFiles(
                                          "", "1.2.0", R"(,"permissions":{"network":["api.example.org","*"]})"))));
        InstallFlowState* flow = f.open();
        QVERIFY(flow);
        QVERIFY(flow->linkStep());
        QCOMPARE(flow->sizeHint().width(), plugin_install::kLinkWidth);
        // The size hint changes together with the step, while the card may still be on its way to
        // the new width. The hint is therefore compared at once and the card with a retry.
        QTRY_COMPARE(plugin_ui::shownPluginDialog()->card()->width(), plugin_install::kLinkWidth);
        QTRY_VERIFY(flow->linkStep()->field()->hasFocus());
        QVERIFY(!flow->linkStep()->nextButton()->isEnabled());

        QVERIFY(InstallFixture::fetch(flow, "acme/player"));
        QVERIFY(!flow->busy());
        QCOMPARE(flow->sizeHint().width(), plugin_install::kReviewWidth);
        QTRY_COMPARE(plugin_ui::shownPluginDialog()->card()->width(), plugin_install::kReviewWidth);
        plugin_install::ReviewStep* review = flow->reviewStep();
        QCOMPARE(review->header()->name(), QString("Player"));
        QCOMPARE(review->installedBadge(), QString());
        QVERIFY(review->sourceRow()->fromLink());
        QCOMPARE(review->sourceRow()->label(), f.codeHost() + "/acme/player");
        QCOMPARE(review->sourceRow()->line(), QString("Release v1.2.0, published 1 mo ago"));
        QCOMPARE(review->networkRow()->spec().title, QString("Any website"));
        QCOMPARE(review->networkRow()->spec().iconColor, std::optional<QColor>(QColor(0xF5, 0xB1, 0x4C)));
        QCOMPARE(review->capabilities(), QStringList{english().navSearch()});
        QCOMPARE(review->leftButton()->label(), QString("Back"));
        QCOMPARE(review->installButton()->label(), QString("Install"));
        // The fetched package waits in its own staging folder until it is installed or given up.
        QCOMPARE(InstallFixture::staging().size(), 1);

        ToastRecorder toasts;
        click(review->installButton());
        // The dialog closes itself when the install succeeds, so its closing is the signal to wait
        // for. From here on flow and review point to deleted widgets.
        QTRY_VERIFY_WITH_TIMEOUT(!plugin_ui::shownPluginDialog(), 20000);
        QCOMPARE(toasts.texts, QStringList{"Installed \"Player\""});
        QVERIFY(f.running("player"));
        QCOMPARE(f.running("player")->manifest().info.version, QString("1.2.0"));
        // The origin is compared as JSON text, which is why the expected value carries its own
        // quotes. The short reference acme/player has been stored as a full link on the web site,
        // not as the address of the download.
        QCOMPARE(dumped(AppState::_prefs()["pluginOrigins"]["player"]),
                 QString("\"%1/acme/player\"").arg(f.web.url(QString())));
        // The staging folder may go a little after the dialog does, hence the retry.
        QTRY_COMPARE(InstallFixture::staging(), QStringList());
    }

    // Over a running or a disabled copy the review shows the installed
    // version and updates; a copy whose folder failed to start does not count.
    void updateOverAnInstalledPlugin_data()
    {
        QTest::addColumn<QString>("copy");  // running, disabled or failed
        QTest::newRow("running") << "running";
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("failed to start") << "failed";
    }
    void updateOverAnInstalledPlugin()
    {
        QFETCH(QString, copy);
        // Just the disabled row writes preferences; the other two pass an empty array, for which
        // the fixture writes no file.
        InstallFixture f(copy == "disabled" ? R"({"disabledPlugins":["player"]})" : QByteArray());
        // The folder's name differs from the plug-in's id on purpose: the installed copy must be
        // recognised by the id in its manifest, and the update must then end up in a folder named
        // after the id.
        const QString old = AppState::pluginsDir() + "/old-player";
        writePlugin(old, {{"id", "player"}, {"name", "Player"}, {"version", "1.0.0"}},
                    {{"index.js", copy == "failed" ? "throw new Error('broken');"
                                                   : "export function search() { return { tracks: [] }; }"}});
        f.load();
        // This confirms the starting point. The disabled and the failed copy are both absent from
        // the running plug-ins, yet the review has to tell them apart.
        QCOMPARE(bool(f.running("player")), copy == "running");
        f.api.route("/files/player-1.1.zip", HttpTestResponse::ok(zipArchive(playerFiles("player/", "1.1.0"))));

        InstallFlowState* flow = f.open();
        QVERIFY(InstallFixture::fetch(flow, f.api.url("/files/player-1.1.zip")));
        plugin_install::ReviewStep* review = flow->reviewStep();
        // A plain zip link: its host and path, and no source line.
        QCOMPARE(review->sourceRow()->label(), QString("127.0.0.1/files/player-1.1.zip"));
        QCOMPARE(review->sourceRow()->line(), QString());
        // A disabled copy is still an installed version to update. One that failed to start is
        // treated as if nothing were installed, so there is no badge and the button says Install.
        const bool counts = copy != "failed";
        QCOMPARE(review->installedBadge(), counts ? QString("Installed v1.0.0") : QString());
        QCOMPARE(review->installButton()->label(), counts ? QString("Update") : QString("Install"));

        ToastRecorder toasts;
        click(review->installButton());
        QTRY_VERIFY_WITH_TIMEOUT(!plugin_ui::shownPluginDialog(), 20000);
        QCOMPARE(toasts.texts, QStringList{counts ? "Updated \"Player\"" : "Installed \"Player\""});
        // An update removes the folder of the copy it replaces, even under another name. For the
        // failed copy the test leaves open whether its folder stays.
        QVERIFY(!QFile::exists(old) || copy == "failed");
        const QString installed = AppState::pluginsDir() + "/player";
        // The version is read from the folder on disk, which works for each row whether or not the
        // plug-in runs afterwards.
        QCOMPARE(plugin::PluginManifest::read(installed).info.version, QString("1.1.0"));
        QTRY_COMPARE(InstallFixture::staging(), QStringList());
    }

    // The review tells truthfully what happens to the permission to start
    // programs: off for a plug-in the user has not allowed, kept when an
    // update asks for no more than was allowed, taken back when it asks for
    // more (and the update then takes it back).
    void theProgramsRowSaysWhatTheInstallDoes_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QString>("installed");  // the process permission of 1.0.0, or none
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("allowedAfter");
        const QByteArray allowed = R"({"allowPrograms":["player"]})";
        // The new version asks for ["tool"] in each row; what differs is the saved consent and
        // what the installed 1.0.0 asked for. With no consent saved, equal requests still leave
        // programs off.
        QTest::newRow("not allowed") << QByteArray() << R"(["tool"])"
                                     << "tool. Off by default; can be enabled in plugin settings" << false;
        // The id is on the allowed list but no copy is installed. The old consent must not pass to
        // a newly installed plug-in, so the permission ends up off.
        QTest::newRow("a new plug-in") << allowed << QString()
                                       << "tool. Off by default; can be enabled in plugin settings" << false;
        QTest::newRow("allowed, the same") << allowed << R"(["tool"])"
                                           << "tool. Allowed; can be turned off in plugin settings" << true;
        // The consent was given for "sh" and the update wants "tool", which that did not cover.
        // The lists have the same length, so this row shows that the contents are compared and not
        // the number of programs.
        QTest::newRow("allowed, more") << allowed << R"(["sh"])"
                                       << "tool. Asks for more than you allowed: off after this update until you "
                                          "allow it again in plugin settings"
                                       << false;
    }
    void theProgramsRowSaysWhatTheInstallDoes()
    {
        QFETCH(QByteArray, prefs);
        QFETCH(QString, installed);
        QFETCH(QString, detail);
        QFETCH(bool, allowedAfter);
        InstallFixture f(prefs);
        // A null or empty text stands for no installed copy, so no folder is written. Otherwise it
        // goes into the manifest as raw JSON and must be a complete array.
        if (!installed.isEmpty()) {
            const QString manifest =
                QStringLiteral(R"({"id":"player","name":"Player","version":"1.0.0","permissions":{"process":%1}})")
                    .arg(installed);
            writeBytes(AppState::pluginsDir() + "/player/plugin.json", manifest.toUtf8());
            writeBytes(AppState::pluginsDir() + "/player/index.js", "export function search() { return {}; }");
        }
        // Has to come after the files are written, or the review would find no installed copy to
        // compare with.
        f.load();
        f.api.route("/files/player-1.1.zip", HttpTestResponse::ok(zipArchive(playerFiles(
                                                 "player/", "1.1.0", R"(,"permissions":{"process":["tool"]})"))));

        InstallFlowState* flow = f.open();
        QVERIFY(InstallFixture::fetch(flow, f.api.url("/files/player-1.1.zip")));
        plugin_install::ReviewStep* review = flow->reviewStep();
        // The rows about programs are picked out by their icon. Comparing the whole list also
        // proves that there is exactly one such row.
        QStringList details;
        for (plugin_ui::PermRow* row : review->permRows())
            if (row->spec().icon == "terminal") details << row->spec().detail;
        QCOMPARE(details, QStringList{detail});

        click(review->installButton());
        QTRY_VERIFY_WITH_TIMEOUT(!plugin_ui::shownPluginDialog(), 20000);
        // The consent is checked in two places: the saved preference here and the flag of the
        // running plug-in below. Either could be right while the other is out of date.
        QCOMPARE(AppState::allowPrograms().contains("player"), allowedAfter);
        // The new worker may come up after the dialog has closed, so the test waits for it before
        // reading its flag.
        QTRY_VERIFY_WITH_TIMEOUT(f.running("player"), 20000);
        QCOMPARE(f.running("player")->allowPrograms(), allowedAfter);
    }

    // A fetch that fails shows the installer's words in red, keeps the link
    // and leaves nothing staged; a blocked package can be reviewed but not
    // installed, and closing the dialog deletes it.
    void failuresShowTheirText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // the error line, or the blocked text
        QTest::addColumn<bool>("blocked");
        // An empty path stands for an address where nobody listens. The expected text is built
        // with an empty detail and compared as a beginning, since the real message may go on with
        // the network's own words.
        QTest::newRow("unreachable address") << "" << english().pluginErrDownloadNetwork(QString()) << false;
        QTest::newRow("bad archive") << "/files/page.zip" << english().pluginErrInvalidZip() << false;
        // No text is expected here, which means that some error must be shown but its wording is
        // not checked.
        QTest::newRow("no plugin.json") << "/files/empty.zip" << QString() << false;
        QTest::newRow("blocked plug-in") << "/files/new.zip" << english().pluginErrMinAppVersion("3.0.1") << true;
    }
    void failuresShowTheirText()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(bool, blocked);
        InstallFixture f;
        // The reply is a success with an ordinary web page in it, so the download works and the
        // failure comes from reading the archive.
        f.api.route("/files/page.zip", HttpTestResponse::ok("<html>moved</html>", "text/html"));
        f.api.route("/files/empty.zip", HttpTestResponse::ok(zipArchive({{"readme.txt", "nothing"}})));
        f.api.route("/files/new.zip",
                    HttpTestResponse::ok(zipArchive(playerFiles("", "2.0.0", R"(,"minAppVersion":"3.0.1")"))));
        QString link;
        if (path.isEmpty()) {
            // The server is there to obtain a free port. It is closed at the end of this block, so
            // a later connection to that port finds no listener.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            link = QStringLiteral("http://127.0.0.1:%1/x.zip").arg(closed.serverPort());
        } else {
            link = f.api.url(path);
        }
        InstallFlowState* flow = f.open();
        InstallFixture::type(flow, link);
        ToastRecorder toasts;
        click(flow->linkStep()->nextButton());
        // This relies on the click marking the flow as busy before it returns; otherwise the wait
        // would pass before the fetch had begun.
        QTRY_VERIFY_WITH_TIMEOUT(!flow->busy(), 20000);

        if (blocked) {
            plugin_install::ReviewStep* review = flow->reviewStep();
            QVERIFY(review);
            QCOMPARE(review->blockedLine()->text(), expected);
            QVERIFY(!review->installButton()->isEnabled());
            // The click on the disabled button is deliberate: it must not start an install, and
            // the package must still be staged afterwards.
            click(review->installButton());
            QVERIFY(!flow->installing());
            QCOMPARE(InstallFixture::staging().size(), 1);
            click(review->header()->closeButton());
            QVERIFY(!plugin_ui::shownPluginDialog());
        } else {
            plugin_install::LinkStep* step = flow->linkStep();
            QVERIFY(step);
            QVERIFY(flow->error());
            // The text comes from the installer and may carry details after the known part, so
            // only its beginning is compared. The hint line must then show the full error
            // unchanged.
            if (!expected.isEmpty()) QVERIFY2(flow->error()->startsWith(expected), qPrintable(*flow->error()));
            QCOMPARE(step->hintLine()->text(), *flow->error());
            QCOMPARE(step->hintLine()->color(), QColor(0xE5, 0x48, 0x4D));
            QCOMPARE(step->field()->text(), link);
            QVERIFY(step->nextButton()->isEnabled());
            QCOMPARE(step->nextButton()->label(), QString("Next"));
            // Clearing the field clears the error too.
            click(step->clearControl());
            QCOMPARE(step->field()->text(), QString());
            QVERIFY(!flow->error());
            QCOMPARE(step->hintLine()->text(), english().pluginInstallSupportHint());
        }
        // Both ways through the test end here: after a failed fetch and after closing a blocked
        // review, nothing may be staged, installed or announced.
        QTRY_COMPARE(InstallFixture::staging(), QStringList());
        QVERIFY(!QFile::exists(AppState::pluginsDir() + "/player"));
        QVERIFY(toasts.texts.isEmpty());
    }

    // Closing while a fetch runs: the late package is deleted and nothing is
    // shown.
    void lateResultsAreDiscarded()
    {
        InstallFixture f;
        HttpTestResponse held = HttpTestResponse::ok(zipArchive(playerFiles("", "1.0.0")));
        // The server keeps the request open until releaseHeld(), so the test decides when the
        // download ends.
        held.hold = true;
        f.api.route("/files/slow.zip", held);
        InstallFlowState* flow = f.open(f.api.url("/files/slow.zip"));
        QVERIFY(flow);
        // Opened with a link: the fetch starts at once and the field keeps its focus to itself.
        QVERIFY(flow->busy());
        QCOMPARE(flow->linkStep()->field()->text(), f.api.url("/files/slow.zip"));
        QVERIFY(!flow->linkStep()->field()->hasFocus());
        QCOMPARE(flow->linkStep()->nextButton()->label(), QString("Reading…"));
        QVERIFY(!flow->linkStep()->nextButton()->isEnabled());
        QVERIFY(flow->linkStep()->disc()->spinner());
        // Waiting until the server holds the request makes sure that the dialog is closed in the
        // middle of a download and not before it began. The staging folder already exists by then.
        QTRY_COMPARE(f.api.heldCount(), 1);
        QCOMPARE(InstallFixture::staging().size(), 1);
        // Enter while reading starts nothing more.
        QTest::keyClick(flow->linkStep()->field(), Qt::Key_Return);
        QTest::keyClick(&f.window, Qt::Key_Escape);
        QTRY_VERIFY(!plugin_ui::shownPluginDialog());

        ToastRecorder toasts;
        f.api.releaseHeld();
        // The fetch runs on to its end without a dialog and its package is removed then, so this
        // needs the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(InstallFixture::staging(), QStringList(), 20000);
        QVERIFY(!plugin_ui::shownPluginDialog());
        QVERIFY(toasts.texts.isEmpty());
        // One request in all proves that the Enter pressed while reading did not start a second
        // fetch.
        QCOMPARE(f.api.requestCount("/files/slow.zip"), 1);
    }

    // A folder from the desktop's chooser shows where it is; Back deletes the
    // staged copy and returns to the link with its text.
    void localFolderAndBack()
    {
        InstallFixture f;
        const QString folder = f.home.path() + "/download/player";
        // It offers nothing a capability names.
        writePlugin(folder, {{"id", "player"}, {"name", "Player"}, {"version", "1.0.0"}},
                    {{"index.js", "export function helper() { return 1; }"}});
        ChosenFolder chooser;
        chooser.folder = folder;
        platform::setFolderPicker(chooser.picker());
        InstallFlowState* flow = f.open();
        // Two spaces count as no link: Next stays disabled, the clear control stays hidden and
        // Enter does nothing.
        InstallFixture::type(flow, "  ");
        QVERIFY(!flow->linkStep()->nextButton()->isEnabled());
        QVERIFY(flow->linkStep()->clearControl()->isHidden());
        QTest::keyClick(flow->linkStep()->field(), Qt::Key_Return);
        QVERIFY(!flow->busy());

        click(flow->linkStep()->folderLink());
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewStep(), 20000);
        // The registered function points to the local chooser, so it is withdrawn as soon as the
        // choice has been used.
        platform::setFolderPicker({});
        QCOMPARE(chooser.confirmLabel, QString("Select"));
        plugin_install::ReviewStep* review = flow->reviewStep();
        QVERIFY(!review->sourceRow()->fromLink());
        QCOMPARE(review->sourceRow()->label(), folder);
        QCOMPARE(review->sourceRow()->line(), QString("Local folder"));
        QCOMPARE(review->networkRow()->spec().title, QString("No network access"));
        QCOMPARE(review->capabilities(), QStringList{"None"});
        QCOMPARE(InstallFixture::staging().size(), 1);

        click(review->leftButton());
        QVERIFY(flow->linkStep());
        // The text comes back exactly as typed, with its spaces, and not trimmed.
        QCOMPARE(flow->linkStep()->field()->text(), QString("  "));
        QVERIFY(!flow->error());
        QTRY_COMPARE(InstallFixture::staging(), QStringList());
        // Back may delete the staged copy but must leave the folder the user chose untouched.
        QVERIFY(QFile::exists(folder + "/plugin.json"));
    }

    // While the steps change, the leaving step is seen over the dialog's
    // card, never over a light background.
    void theStepChangeShowsNoLightFrame()
    {
        InstallFixture f;
        const QString folder = f.home.path() + "/download/player";
        writePlugin(folder, {{"id", "player"}, {"name", "Player"}, {"version", "1.0.0"}},
                    {{"index.js", "export function helper() { return 1; }"}});
        ChosenFolder chooser;
        chooser.folder = folder;
        platform::setFolderPicker(chooser.picker());
        // The clock is taken over before the dialog opens, so its animations advance only when the
        // test says so. The fetch itself still runs in real time.
        InstallClock clock;
        InstallFlowState* flow = f.open();
        // One second is meant to carry the opening to its end, so that the pictures below show the
        // change of steps alone. The same is done after the review has appeared.
        clock.manual.advance(1000);
        click(flow->linkStep()->folderLink());
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewStep(), 20000);
        platform::setFolderPicker({});
        clock.manual.advance(1000);

        const auto* steps = flow->findChild<KeyedWidgetSwitcher*>();
        QVERIFY(steps);
        click(flow->reviewStep()->leftButton());
        QVERIFY(flow->linkStep());
        // The pictures are taken 16, 32 and 64 milliseconds into the change, since each value is
        // added to the time already passed.
        for (int ms : {16, 16, 32}) {
            clock.manual.advance(ms);
            // Two entries mean that the leaving and the arriving step are both still present.
            // Without this check a change that was already over would pass unnoticed.
            QCOMPARE(steps->switcher().entryCount(), 2);
            const QImage picture = f.window.grab().toImage();
            // The flow's area is mapped to the window's coordinates because the picture shows the
            // whole window; what lies outside the dialog's content is not counted.
            const double light = lightShare(picture, QRect(flow->mapTo(&f.window, QPoint()), flow->size()));
            QVERIFY2(light < 0.08, qPrintable(QString::number(light)));
        }
        clock.manual.advance(1000);
    }

    // A failed install keeps the review and the staged package; Install then
    // installs that same package.
    void aFailedInstallCanBeRetried()
    {
        InstallFixture f;
        f.api.route("/files/player.zip", HttpTestResponse::ok(zipArchive(playerFiles("", "1.0.0"))));
        InstallFlowState* flow = f.open(f.api.url("/files/player.zip"));
        QTRY_VERIFY_WITH_TIMEOUT(flow->reviewStep(), 20000);
        // A dialog opened straight with a link offers Cancel here, where one in which the link was
        // typed offers Back.
        QCOMPARE(flow->reviewStep()->leftButton()->label(), QString("Cancel"));
        const QString root = flow->package()->root;
        const QString away = f.home.path() + "/away";
        // Moving the staged folder away makes the install fail while the flow still believes it
        // has a package. The new place is inside the temporary home, so the same folder can be
        // moved back later.
        QVERIFY(QDir().rename(root, away));

        ToastRecorder toasts;
        click(flow->reviewStep()->installButton());
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts.size(), 1, 20000);
        QVERIFY2(toasts.texts[0].startsWith("Installation failed: "), qPrintable(toasts.texts[0]));
        QTRY_VERIFY(!flow->installing());
        QVERIFY(flow->reviewStep()->installButton()->isEnabled());
        QCOMPARE(flow->reviewStep()->installButton()->label(), QString("Install"));
        QVERIFY(!QFile::exists(AppState::pluginsDir() + "/player"));

        // The folder returns to the very path the flow remembers. The second click can succeed
        // only if the flow has kept its package, for nothing is fetched again.
        QVERIFY(QDir().rename(away, root));
        click(flow->reviewStep()->installButton());
        QTRY_VERIFY_WITH_TIMEOUT(!plugin_ui::shownPluginDialog(), 20000);
        // The recorder still holds the failure from the first attempt, so the last text is the one
        // to compare.
        QCOMPARE(toasts.texts.last(), QString("Installed \"Player\""));
        QVERIFY(QFile::exists(AppState::pluginsDir() + "/player/plugin.json"));
        QTRY_COMPARE(InstallFixture::staging(), QStringList());
    }

    void releaseAges_data()
    {
        QTest::addColumn<qint64>("hours");  // before now; negative: in the future
        QTest::addColumn<QString>("expected");
        QTest::newRow("a few hours") << qint64(5) << "Today";
        QTest::newRow("in the future") << qint64(-48) << "Today";
        QTest::newRow("29 days") << qint64(29 * 24) << "29d ago";
        // Ages count in whole units: 29 days are still days, 30 make a month, 364 divided by 30
        // gives 12 months, and 365 turn into a year. The rows sit on both sides of each change.
        QTest::newRow("30 days") << qint64(30 * 24) << "1 mo ago";
        QTest::newRow("364 days") << qint64(364 * 24) << "12 mo ago";
        QTest::newRow("365 days") << qint64(365 * 24) << "1 yr ago";
    }
    void releaseAges()
    {
        QFETCH(qint64, hours);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
        // The present is passed in, so the result does not depend on the day of the run. The sign
        // is turned round: -48 hours add two days to the present, and a release from the future
        // counts as today.
        QCOMPARE(InstallFlowState::_ago(now.addSecs(-hours * 3600), now, english()), expected);
    }

    // The source line: a release with and without its time, the code of a
    // repository, a link elsewhere and a folder.
    void sourceLines_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("release");
        QTest::addColumn<bool>("published");
        QTest::addColumn<QString>("expected");
        QTest::newRow("release") << "https://github.com/a/b"
                                 << "github.com/a/b"
                                 << "v2" << true << "Release v2, published 3d ago";
        QTest::newRow("release without time") << "https://github.com/a/b"
                                              << "github.com/a/b"
                                              << "2.0" << false << "Release 2.0";
        QTest::newRow("latest code") << "https://github.com/a/b/tree/main/x"
                                     << "github.com/a/b"
                                     << "" << false << "Latest code";
        QTest::newRow("other host") << "https://example.org/p.zip"
                                    << "example.org/p.zip"
                                    << "" << false << "";
        // The host merely begins with the code host's name. It has to be compared as a whole, or
        // this link would be described as the code of a repository.
        QTest::newRow("host lookalike") << "https://github.com.evil/p.zip"
                                        << "github.com.evil/p.zip"
                                        << "" << false << "";
        // An empty origin marks a package that came from a folder and not from a link.
        QTest::newRow("folder") << ""
                                << "/home/me/p"
                                << "" << false << "Local folder";
    }
    void sourceLines()
    {
        QFETCH(QString, origin);
        QFETCH(QString, label);
        QFETCH(QString, release);
        QFETCH(bool, published);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
        plugin::PluginPackage package;
        package.origin = origin;
        package.label = label;
        package.release = release;
        // Left unset, the time is invalid and the line ends after the release's name; three days
        // before the fixed present gives "3d ago".
        if (published) package.published = now.addDays(-3);
        QCOMPARE(InstallFlowState::sourceLine(package, "github.com", now, english()), expected);
    }
};

// Provides a main() with a widget application, which the dialog tests need. The class is declared
// in a source file, so the output of moc has to be included below it.
QTEST_MAIN(TestPluginInstall)
#include "tst_plugin_install.moc"
