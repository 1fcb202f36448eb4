// The plug-in cards over real plug-ins and their workers: the card of each
// status with its texts, badges, buttons and colours; the status line's
// rules; switching a plug-in off and on; a worker that keeps crashing;
// removing a folder that failed to start; the empty card; the local source's
// music folders, added through the folder picker and rescanned.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "core/external_opener.h"
#include "core/shutdown_work.h"
#include "l10n/l10n.h"
#include "pages/common/plugin_dialog.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugin_settings/plugin_settings.h"
#include "pages/plugins/card_grid.h"
#include "pages/plugins/local_settings_dialog.h"
#include "pages/plugins/plugin_cards.h"
#include "platform/folder_picker.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_clock.h"
#include "support/fixture_local_music.h"
#include "support/menu_pick.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"
#include "support/widget_input.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/dialog_card.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/overlay_host.h"
#include "ui/tag_badge.h"

using namespace std::chrono_literals;
using namespace plugin_ui;
using plugin::PluginSource;

namespace {

// The labels of the open menu's entries, every group in order.

QStringList badgeTexts(const PluginCard* card)
{
    // An accented badge gets a trailing star, so one list of strings checks both text and accent:
    // an accented "Active" reads "Active*", a plain "Built-in" stays as it is.
    QStringList texts;
    for (const UiBadge* badge : card->badges()) texts << badge->text() + (badge->accent() ? "*" : "");
    return texts;
}

// The labels come in the order of the card's buttons, which is the order the tests use when they
// click a button by its index.
QStringList actionLabels(const PluginCard* card)
{
    QStringList labels;
    for (const Btn* button : card->actionButtons()) labels << button->label();
    return labels;
}

// Pixels of the card within the tolerance of the colour, inside the rectangle.
int pixelsNear(QWidget* widget, const QRectF& area, const QColor& colour, int tolerance)
{
    // A grab has device pixels while the area is in widget units, so the area is scaled first: at
    // ratio 2, an area at (10, 5) sized 100 by 20 is read at (20, 10) sized 200 by 40. Cutting it
    // to the image keeps pixelColor in bounds, and an area wholly outside gives an empty box and a
    // count of 0.
    const QImage image = widget->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QRect box = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel has to be within the tolerance by itself. With a grey of 133 and a
            // tolerance of 40, values from 93 to 173 pass, which lets in softened glyph edges.
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Records what would open in the browser or the file manager.
class OpenRecorder : public platform::ExternalOpener {
public:
    // The recorder is the process-wide opener for as long as it lives. Its destructor sets null
    // and does not bring back an earlier opener, so two recorders must not overlap.
    OpenRecorder() { platform::setExternalOpener(this); }
    ~OpenRecorder() override { platform::setExternalOpener(nullptr); }
    bool openWebAddress(const QUrl& address) override
    {
        // Reports success without opening anything, so the calling code goes on as if the browser
        // had started.
        opened << address.toString();
        return true;
    }
    bool openFolder(const QString& path) override
    {
        opened << path;
        return true;
    }
    // Web addresses and folder paths share this list, in the order of the calls.
    QStringList opened;
};

// One application state with a window and a grid on top of it. The order of the members matters:
// the home comes first, so it exists before preferences are written and is destroyed after the
// state and the window. Tests copy plug-ins, then call load(), then show().
struct CardsFixture {
    TempHome home;
    FakeClock clock;
    std::unique_ptr<AppState> app;
    QWidget window;
    // Null until show() runs. The window is its parent, but the destructor deletes it by hand,
    // because it has to go before the state it refers to is disposed.
    PluginCardGrid* grid = nullptr;

    explicit CardsFixture(const QByteArray& prefs = {})
    {
        // The preferences go to disk before the state is built, so the state finds them however
        // early it reads them. With no preferences given, no file is written at all.
        if (!prefs.isEmpty()) writeBytes(AppState::_prefsPath(), prefs);
        AppStateOptions options;
        // The state takes its time from the fake clock and not from the system.
        options.clock = clock.fn();
        app = std::make_unique<AppState>(std::move(options));
        window.resize(1100, 900);
    }
    // Tears down from the outside in: the menu and dialogs first, then the grid that uses the
    // state, then the state itself. The drain comes last, since disposing may leave work behind,
    // and it is given ten seconds. Deleting the grid also takes it out of the window, so the
    // window does not delete it a second time.
    ~CardsFixture()
    {
        menu::closeMenu();
        if (shownPluginDialog()) OverlayHost::of(&window)->closeEntry(OverlayHost::Kind::pluginDialog);
        OverlayHost::of(&window)->closeEntry(OverlayHost::Kind::dialog);
        delete grid;
        app->dispose();
        shutdown_work::drain(10s);
    }

    // Returns the folder of the copy, which the tests need for the keys of disabled and failed
    // cards. Copy before load(), or that load will not find the plug-in.
    QString copy(const QString& name) { return copyFixturePlugin(name, AppState::pluginsDir()); }
    void load() { waitTask(app->loadPlugins()); }
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but its body
    // carries on after the call.
    void show()
    {
        grid = new PluginCardGrid(*app, &window);
        grid->setGeometry(20, 20, 1048, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Null when the grid is not shown yet, the index is past the end, or the card there is of
    // another type, so checking the result also checks the kind of card. The index must not be
    // negative.
    template <typename T>
    T* card(int index) const
    {
        return grid && index < grid->cards().size() ? qobject_cast<T*>(grid->cards()[index]) : nullptr;
    }
    // Waits until the grid shows these cards.
    bool shows(const QStringList& keys) const
    {
        // The whole list has to match, order included. A running card's key carries a short name,
        // as in "running:harbour", while disabled and failed cards carry the full folder path. The
        // wait is long because real worker processes have to start or stop.
        return QTest::qWaitFor([&] { return grid->keys() == keys; }, 20000);
    }
    static void openMenu(PluginCard* card) { click(card->moreButton()); }
};

QString pluginFolder(const QString& name) { return AppState::pluginsDir() + QLatin1Char('/') + name; }

}  // namespace

// Each test builds its own fixture, so no state or window passes from one to the next. What they
// do share is process-wide: the language and the worker limits, set once at the start, and the
// folder picker and worker processes, which cleanup() deals with after each test.
class TestPluginCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests compare English texts, so both the application's language and the plug-ins'
        // language are fixed before the first card is built.
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
        // Assigning a default-built value puts the worker limits at their defaults for the whole
        // run.
        plugin::workerLimits() = plugin::WorkerLimits();
    }

    void cleanup()
    {
        // The picker set by a test captures that test's local variables by reference, so it must
        // not outlive the test. By now the fixture is gone, and its workers have to follow: one
        // left running would upset the next test's count of processes.
        platform::setFolderPicker({});
        QTRY_VERIFY_WITH_TIMEOUT(pluginWorkerPids().isEmpty(), 20000);
    }

    // One state with a plug-in of every status: the grid's order and each card.
    void eachStatusShowsItsCard_data()
    {
        // The index is the card's place in the grid. The column names and types have to match the
        // QFETCH lines of the test, which look them up by name.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("badges");
        QTest::addColumn<bool>("dimmed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("statusColour");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("menu");

        const QColor grey(0x85, 0x85, 0x8f);
        QTest::newRow("local") << 0 << "plugin_ui::LocalCard"
                               << "Local Music"
                               << "Melvanto" << QStringList{"Built-in"} << false << "No folders added" << grey
                               << QStringList{} << true << "" << QStringList{"Add Music Folder…", "Rescan"};
        // This card has the accented "Active" because the preferences choose harbour as the
        // source, which is also why the local card's row has no such badge. The amber status comes
        // from the server setting being still empty.
        QTest::newRow("running") << 1 << "plugin_ui::RunningCard"
                                 << "Harbour Music"
                                 << "Harbour Labs" << QStringList{"v2.4.1", "Active*"} << false
                                 << "Requires Server address" << QColor(0xf5, 0xb1, 0x4c) << QStringList{} << true << ""
                                 << QStringList{"Sign In",        "Plugin Settings…",
                                                "Disable Plugin", "Show in File Manager",
                                                "Reload Plugins", "Uninstall Plugin…"};
        // A disabled plug-in still shows its name, version and settings button. Its menu is
        // shorter than the running card's: signing in, the settings, disabling and reloading are
        // not offered.
        QTest::newRow("disabled") << 2 << "plugin_ui::DisabledCard"
                                  << "Echo"
                                  << "echo" << QStringList{"v1.0.0", "Disabled"} << true << "Disabled" << grey
                                  << QStringList{"Enable"} << true << ""
                                  << QStringList{"Show in File Manager", "Uninstall Plugin…"};
        // The title is the folder's name "broken", not the manifest's "Broken". The path is known
        // only at run time, so "<folder>" holds its place and the test swaps in the real one.
        QTest::newRow("failed") << 3 << "plugin_ui::FailedCard"
                                << "broken"
                                << "<folder>" << QStringList{"Not Loaded"} << true << "Plugin failed to load"
                                << QColor(0xff, 0x85, 0x89) << QStringList{"Reload"} << false << "no luck"
                                << QStringList{"Show in File Manager", "Delete Plugin…"};
    }

    void eachStatusShowsItsCard()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, badges);
        QFETCH(bool, dimmed);
        QFETCH(QString, status);
        QFETCH(QColor, statusColour);
        QFETCH(QStringList, actions);
        QFETCH(bool, settings);
        QFETCH(QString, error);
        QFETCH(QStringList, menu);

        // One load yields all four kinds: echo is switched off here, harbour is the chosen source,
        // broken throws when it starts, and the local card needs no plug-in.
        CardsFixture f(R"({"disabledPlugins":["echo"],"source":"harbour"})");
        f.copy("harbour");
        f.copy("echo");
        const QString broken =
            writePlugin(pluginFolder("broken"), {{"name", "Broken"}}, {{"index.js", "throw new Error('no luck');"}});
        f.load();
        f.show();
        // Waiting for the keys also waits for the workers, so the card fetched next is the settled
        // one. The status decides the order before the name does: harbour runs and so stands ahead
        // of the disabled echo and the failed broken.
        QVERIFY(f.shows({"local", "running:harbour", "disabled:" + pluginFolder("echo"), "failed:" + broken}));

        auto* card = f.card<PluginCard>(index);
        QVERIFY(card);
        QCOMPARE(QString(card->metaObject()->className()), kind);
        const PluginCardContent& content = card->content();
        QCOMPARE(content.title, title);
        QCOMPARE(content.subtitle, subtitle == "<folder>" ? broken : subtitle);
        QCOMPARE(badgeTexts(card), badges);
        QCOMPARE(content.dimmed, dimmed);
        QCOMPARE(content.status.text, status);
        // Comparing rgb() leaves the alpha out, so only the three colour channels have to agree.
        QCOMPARE(card->statusColor().rgb(), statusColour.rgb());
        QCOMPARE(actionLabels(card), actions);
        QCOMPARE(card->settingsButton() != nullptr, settings);
        if (card->settingsButton()) QVERIFY(card->settingsButton()->isVisible());
        // A row gives only a part of the error text, so the card may say more around it. Whether
        // there is an error at all is checked separately on the next line.
        QCOMPARE(content.error.value_or(QString()).contains(error), true);
        QCOMPARE(content.error.has_value(), !error.isEmpty());
        if (content.error) QVERIFY(!card->errorLines().isEmpty());

        // What a person sees: the status line in its colour, the title bright or grey.
        QVERIFY(pixelsNear(card, card->statusRect(), statusColour, 40) > 10);
        // These are the same two colours for every kind of card: a dimmed card's title takes the
        // grey that neutral status lines have.
        const QColor titleColour = dimmed ? QColor(0x85, 0x85, 0x8f) : QColor(0xf7, 0xf7, 0xf8);
        // Ten pixels are enough to prove that text was painted in this colour, without tying the
        // test to a font's exact shapes.
        QVERIFY(pixelsNear(card, card->titleRect(), titleColour, 30) > 10);
        // The bottom bar sits at the bottom of the card even beside a taller one.
        QCOMPARE(card->moreButton()->geometry().bottom() + 1 + (PluginCard::kBarHeight - 32) / 2, card->height());

        CardsFixture::openMenu(card);
        QTRY_VERIFY(menu::openMenu());
        QCOMPARE(openMenuLabels(), menu);
        menu::closeMenu();
    }

    // The status line takes the first rule that applies; the update brings
    // its badge and, for a plug-in installed from a link, the Update button.
    void theRunningStatusFollowsTheState()
    {
        CardsFixture f;
        f.copy("harbour");
        f.copy("echo");
        f.load();
        f.show();
        // harbour was copied first, yet echo stands first, so the grid does not follow the order
        // of copying.
        QVERIFY(f.shows({"local", "running:echo", "running:harbour"}));
        auto* echo = f.card<RunningCard>(1);
        // Card indices run one ahead of plugins(), because the local card takes index 0: this card
        // 2 belongs to plugins()[1]. Both pointers are used to the end of the test, which relies
        // on the grid updating a card in place while its key stays the same.
        auto* harbour = f.card<RunningCard>(2);
        // The first field is the status's own colour, left empty when the status sets none.
        QCOMPARE(echo->content().status, (CardStatus{std::nullopt, "globe", "No network access"}));
        QCOMPARE(badgeTexts(f.card<LocalCard>(0)), (QStringList{"Built-in", "Active*"}));

        // The saved origin is what marks harbour as installed from a link. It is written before
        // the listeners are told, so the card has both the link and the update when it refreshes.
        AppState::_savePrefs(Json{{"pluginOrigins", Json{{"harbour", "http://127.0.0.1:9/harbour.zip"}}}});
        // The update goes straight into the state's internals, so no server is asked. Such a write
        // announces nothing, hence the explicit notification on the next line.
        internals(*f.app).pluginUpdates.insert("harbour", "2.5.0");
        f.app->notifyListeners(StateArea::sources);
        // The version is stored as "2.5.0" and shown with a "v". The server setting is empty at
        // this point too, so this also proves that an update outranks a missing setting.
        QTRY_COMPARE(harbour->content().status.text, QString("Update available: v2.5.0"));
        QCOMPARE(harbour->content().status.icon, QString("download"));
        QCOMPARE(badgeTexts(harbour), (QStringList{"v2.4.1", "Update*"}));
        QCOMPARE(actionLabels(harbour), QStringList{"Update"});
        QCOMPARE(actionLabels(echo), QStringList{});
        click(harbour->actionButtons().value(0));
        QTRY_VERIFY(shownPluginDialog());
        auto* install = qobject_cast<plugin_install::InstallFlowState*>(shownPluginDialog()->card()->content());
        QVERIFY(install);
        // The dialog receives the saved origin, so an update is an install from the same link.
        QCOMPARE(install->widget().link, std::optional<QString>("http://127.0.0.1:9/harbour.zip"));
        // The dialog is closed without installing, so the following steps still work on the
        // plug-in that was loaded.
        OverlayHost::of(&f.window)->closeEntry(OverlayHost::Kind::pluginDialog);

        // No update: the server setting still empty shows next, in amber.
        internals(*f.app).pluginUpdates.clear();
        f.app->notifyListeners(StateArea::sources);
        QTRY_COMPARE(harbour->content().status, (CardStatus{QColor(0xFFF5B14C), "warning", "Requires Server address"}));
        QVERIFY(actionLabels(harbour).isEmpty());

        // With a server: not signed in; signing in through the menu names the account.
        waitTask(f.app->setPluginSettings(f.app->plugins()[1], {{"server", "https://music.example"}}));
        QTRY_COMPARE(harbour->content().status, (CardStatus{std::nullopt, "user", "Not signed in"}));
        CardsFixture::openMenu(harbour);
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(chooseMenuEntry("Sign In"));
        // Signing in gets twenty seconds, where QTRY_COMPARE would give up after its usual five.
        QTRY_COMPARE_WITH_TIMEOUT(harbour->content().status.text, QString("Signed in as Mira"), 20000);
        CardsFixture::openMenu(harbour);
        QTRY_VERIFY(menu::openMenu());
        // "Sign Out" takes the first place in the menu, where "Sign In" stood before.
        QCOMPARE(openMenuLabels().value(0), QString("Sign Out"));
        menu::closeMenu();

        // The Settings button opens the plug-in's settings with the running source.
        click(harbour->settingsButton());
        QTRY_VERIFY(shownPluginDialog());
        auto* settings = qobject_cast<plugin_settings::PluginSettingsState*>(shownPluginDialog()->card()->content());
        QVERIFY(settings);
        // This compares pointers: the dialog has to hold the very source that the state is
        // running, not an equal one.
        QCOMPARE(settings->widget().running, f.app->plugins()[1]);
    }

    // Disabling stops the worker and leaves a disabled card; the chosen source
    // falls back to the local one. Enabling starts a worker again.
    void disableStopsTheWorkerAndEnableStartsIt()
    {
        CardsFixture f(R"({"source":"harbour"})");
        const QString folder = f.copy("harbour");
        f.load();
        f.show();
        QVERIFY(f.shows({"local", "running:harbour"}));
        // One running plug-in means one process; the local source has no worker of its own.
        QCOMPARE(pluginWorkerPids().size(), 1);
        QCOMPARE(badgeTexts(f.card<LocalCard>(0)), QStringList{"Built-in"});
        // Created after loading, so toasts from the load are not in the list, and entries 0 and 1
        // belong to disabling and enabling.
        ToastRecorder toasts;

        auto* running = f.card<RunningCard>(1);
        CardsFixture::openMenu(running);
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(chooseMenuEntry("Disable Plugin"));
        QVERIFY(f.shows({"local", "disabled:" + folder}));
        // The card may change before the process has ended, so the end of the worker is awaited
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(pluginWorkerPids().isEmpty(), 20000);
        QTRY_COMPARE(toasts.texts.value(0), QString("Disabled \"Harbour Music\""));
        QCOMPARE(f.app->sourceId(), QString("local"));
        QTRY_COMPARE(badgeTexts(f.card<LocalCard>(0)), (QStringList{"Built-in", "Active*"}));
        // The preferences hold the plug-in's id, although the disabled card's key holds its
        // folder.
        QCOMPARE(AppState::_disabledIds(), QSet<QString>{"harbour"});

        // The key has changed from running to disabled, so the card is fetched anew and the
        // earlier pointer is not used again.
        auto* disabled = f.card<DisabledCard>(1);
        QVERIFY(disabled);
        QCOMPARE(actionLabels(disabled), QStringList{"Enable"});
        click(disabled->actionButtons().value(0));
        QVERIFY(f.shows({"local", "running:harbour"}));
        QTRY_COMPARE_WITH_TIMEOUT(pluginWorkerPids().size(), 1, 20000);
        QTRY_COMPARE(toasts.texts.value(1), QString("Enabled \"Harbour Music\""));
        QVERIFY(AppState::_disabledIds().isEmpty());
    }

    // A worker that crashes is restarted once; crashing again within the
    // window leaves a failed card with the reason. Reload starts it again.
    void aCrashingWorkerShowsTheFailedCard()
    {
        CardsFixture f;
        const QString folder = f.copy("harbour");
        f.load();
        f.show();
        QVERIFY(f.shows({"local", "running:harbour"}));
        // Holding this pointer keeps the first source alive, so a replacement cannot be given the
        // same address. That makes the pointer comparison below a sure sign of a restart.
        const std::shared_ptr<PluginSource> first = f.app->plugins().value(0);
        QList<qint64> pids = pluginWorkerPids();
        QCOMPARE(pids.size(), 1);
        ::kill(pid_t(pids[0]), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(f.app->plugins().size() == 1 && f.app->plugins()[0] != first, 20000);
        // The second kill must hit the restarted worker, so the test waits for a process with a
        // new id and not merely for one process.
        QTRY_VERIFY_WITH_TIMEOUT(pluginWorkerPids().size() == 1 && pluginWorkerPids()[0] != pids[0], 20000);
        // Installed after the first crash, so the list shows what the second one alone brings.
        ToastRecorder toasts;
        ::kill(pid_t(pluginWorkerPids()[0]), SIGKILL);

        QVERIFY(f.shows({"local", "failed:" + folder}));
        auto* failed = f.card<FailedCard>(1);
        QVERIFY(failed);
        const QString reason("Harbour Music: plugin process exited unexpectedly");
        QCOMPARE(failed->content().error, std::optional<QString>(reason));
        QCOMPARE(failed->errorLines(), QStringList{reason});
        // The failed card is titled after the folder; the plug-in's own name appears only in the
        // reason.
        QCOMPARE(failed->content().title, QString("harbour"));
        // Comparing the whole list also proves that the reason is announced just once.
        QCOMPARE(toasts.texts, QStringList{reason});
        // Searches everything above the divider for the red, so the buttons below it cannot make
        // the check pass.
        QVERIFY(pixelsNear(failed, QRectF(0, 0, failed->width(), failed->dividerY()), QColor(0xff, 0x85, 0x89), 40) >
                10);

        click(failed->actionButtons().value(0));
        QVERIFY(f.shows({"local", "running:harbour"}));
        // Entry 0 is still the crash reason, so the toast of the reload is entry 1.
        QTRY_COMPARE(toasts.texts.value(1), QString("Loaded 1 plugins"));
    }

    // Deleting a failed folder asks with its base name and removes only it.
    void deletingAFailedFolderRemovesOnlyThatFolder_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }

    void deletingAFailedFolderRemovesOnlyThatFolder()
    {
        QFETCH(bool, confirm);
        CardsFixture f;
        const QString echo = f.copy("echo");
        const QString broken = writePlugin(pluginFolder("broken"), {{"name", "Broken"}}, {{"index.js", "throw 1;"}});
        f.load();
        f.show();
        // The failed card stands after the running one, hence index 2 for its menu below.
        QVERIFY(f.shows({"local", "running:echo", "failed:" + broken}));
        ToastRecorder toasts;
        CardsFixture::openMenu(f.card<FailedCard>(2));
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(chooseMenuEntry("Delete Plugin…"));
        QTRY_VERIFY(common::openActionDialog());
        common::ActionDialog* asking = common::openActionDialog();
        QCOMPARE(asking->submitButton()->label(), QString("Uninstall"));
        click(confirm ? asking->submitButton() : asking->cancelButton());
        if (confirm) {
            QVERIFY(f.shows({"local", "running:echo"}));
            // The toast names the folder "broken", not the manifest's "Broken".
            QTRY_COMPARE(toasts.texts, QStringList{"Uninstalled \"broken\""});
            QVERIFY(!QFile::exists(broken));
        } else {
            // Wait for the dialog to go first: checked any sooner, the folder would still be there
            // whatever the answer did.
            QTRY_VERIFY(!common::openActionDialog());
            QVERIFY(QFile::exists(broken));
            QVERIFY(toasts.texts.isEmpty());
        }
        // Holds for both answers: the neighbouring plug-in keeps its files.
        QVERIFY(QFile::exists(echo + "/plugin.json"));
    }

    // Without plug-ins: the local card and the empty card, which opens the
    // install dialog without a link.
    void withoutPluginsTheEmptyCardOffersTheInstall()
    {
        CardsFixture f;
        f.load();
        f.show();
        QVERIFY(f.shows({"local", "empty"}));
        auto* empty = f.card<EmptyCard>(1);
        QVERIFY(empty);
        // Cards side by side share one height, so the empty card is as tall as the local one.
        QCOMPARE(empty->height(), f.card<LocalCard>(0)->height());
        QCOMPARE(empty->installButton()->label(), QString("Install Plugin"));
        click(empty->installButton());
        QTRY_VERIFY(shownPluginDialog());
        auto* install = qobject_cast<plugin_install::InstallFlowState*>(shownPluginDialog()->card()->content());
        QVERIFY(install);
        // No link is what tells this road from the Update button, which opens the same dialog with
        // one.
        QVERIFY(!install->widget().link);
    }

    // The local card's music folders: added through the picker (which is
    // labelled "Add") and scanned; a folder inside a listed one refused; the
    // dialog lists, opens, removes and rescans.
    void addingAMusicFolderRescansTheLibrary()
    {
        // The empty list is spelled out, so the start does not depend on what the state assumes
        // when the key is absent.
        CardsFixture f(R"({"musicFolders":[]})");
        const QString music = f.home.path() + "/Tunes";
        QVERIFY(view_fixture::writeLocalMusic(music));
        QStringList pickerLabels;
        QString pick = music;
        // This picker answers within the call. It reads pick by reference, so assigning to pick
        // changes the next answer. When pick is empty, the label is still recorded but chosen is
        // not called, which is how a cancelled picker looks.
        platform::setFolderPicker([&](QWidget*, const QString& label, std::function<void(QString)> chosen) {
            pickerLabels << label;
            if (!pick.isEmpty()) chosen(pick);
        });
        f.load();
        f.show();
        auto* local = f.card<LocalCard>(0);
        QCOMPARE(local->content().status.text, QString("No folders added"));
        ToastRecorder toasts;

        CardsFixture::openMenu(local);
        QTRY_VERIFY(menu::openMenu());
        QVERIFY(chooseMenuEntry("Add Music Folder…"));
        // Albums appear only when the scan has read the files, hence the long wait. The checks
        // after it rely on the scan being done.
        QTRY_COMPARE_WITH_TIMEOUT(f.app->localAlbums().size(), qsizetype(view_fixture::kLocalAlbums), 30000);
        QCOMPARE(pickerLabels, QStringList{"Add"});
        QCOMPARE(f.app->musicFolders(), QStringList{music});
        QTRY_COMPARE(local->content().status.text, QString("1 folders, 3 albums"));
        QVERIFY(toasts.texts.isEmpty());

        // The dialog: its row, the path opening in the file manager.
        click(local->settingsButton());
        QTRY_VERIFY(f.window.findChild<settings::LocalFoldersView*>());
        auto* view = f.window.findChild<settings::LocalFoldersView*>();
        QCOMPARE(view->rows().size(), 1);
        QCOMPARE(view->rows()[0]->path(), music);
        QVERIFY(!view->showsNoFolders());
        {
            // The inner block ends the recorder's life right after the check, which unregisters it
            // again.
            OpenRecorder opener;
            click(view->rows()[0]->pathTap());
            QCOMPARE(opener.opened, QStringList{music});
        }

        // A folder inside the listed one is refused.
        pick = music + "/Harbour Lights (Home Demos)";
        // The picked folder lies under the one already listed. The list has to stay at one entry,
        // and the toast is the only thing that changes.
        click(view->addButton());
        QTRY_COMPARE(toasts.texts, QStringList{"This folder is already being scanned"});
        QCOMPARE(f.app->musicFolders(), QStringList{music});
        // A cancelled picker changes nothing.
        pick.clear();
        click(view->addButton());
        // The three calls are the menu entry, the refused folder and this cancelled one. The
        // picker answers within the click, so no wait is needed.
        QCOMPARE(pickerLabels.size(), 3);
        QCOMPARE(f.app->musicFolders(), QStringList{music});

        // While the library is scanned the card says so and Rescan waits.
        internals(*f.app).scanning = true;
        // The flag is set by hand because a real scan could finish before the checks run. Writing
        // it announces nothing, so the listeners have to be told.
        f.app->notifyListeners(StateArea::library);
        QTRY_COMPARE(view->rescanButton()->label(), QString("Scanning…"));
        QVERIFY(!view->rescanButton()->isEnabled());
        QCOMPARE(local->content().status.text, QString("Scanning…"));
        internals(*f.app).scanning = false;
        f.app->notifyListeners(StateArea::library);
        QTRY_VERIFY(view->rescanButton()->isEnabled());
        QCOMPARE(view->rescanButton()->label(), QString("Rescan"));

        // Removing the folder empties the library and the dialog follows.
        const int before = view->height();
        click(view->rows()[0]->removeButton());
        // Once its only folder is removed, the library has to lose its albums, which takes a pass
        // of its own and so gets a long wait.
        QTRY_VERIFY_WITH_TIMEOUT(f.app->localAlbums().isEmpty(), 30000);
        QTRY_VERIFY(view->showsNoFolders());
        QVERIFY(view->rows().isEmpty());
        // Only a change of height is asked for, whether the dialog grows or shrinks without its
        // row.
        QVERIFY(view->height() != before);
        QTRY_COMPARE(local->content().status.text, QString("No folders added"));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_MAIN(TestPluginCards)
#include "tst_plugin_cards.moc"
