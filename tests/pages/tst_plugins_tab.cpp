// The Plugins tab of the settings page over real plug-ins: the counts of its
// switch through installs and removals, the source picker, the official
// cards and the link card opening the install dialog, the update check that
// the tab starts, and the header's and footer's places.
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/external_opener.h"
#include "core/shutdown_work.h"
#include "l10n/l10n.h"
#include "pages/common/plugin_dialog.h"
#include "pages/plugin_install/install_plugin.h"
#include "pages/plugins/card_grid.h"
#include "pages/plugins/official_plugins.h"
#include "pages/plugins/plugin_cards.h"
#include "pages/plugins/source_picker.h"
#include "pages/settings/plugins_tab.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/fake_clock.h"
#include "support/http_test_server.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"
#include "ui/buttons.h"
#include "ui/overlay_host.h"
#include "ui/tag_badge.h"

using namespace std::chrono_literals;
using namespace plugin_ui;
using settings::PluginsTab;

namespace {

void clickShown(QWidget* widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

class OpenRecorder : public platform::ExternalOpener {
public:
    OpenRecorder() { platform::setExternalOpener(this); }
    ~OpenRecorder() override { platform::setExternalOpener(nullptr); }
    bool openWebAddress(const QUrl& address) override
    {
        opened << QString::fromUtf8(address.toEncoded());
        return true;
    }
    bool openFolder(const QString& path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;
};

QString pluginFolder(const QString& name) { return AppState::pluginsDir() + QLatin1Char('/') + name; }

struct TabFixture {
    TempHome home;
    FakeClock clock;
    std::unique_ptr<AppState> app;
    QWidget window;
    SettingsPage* page = nullptr;

    explicit TabFixture(const QByteArray& prefs = {}, plugin::InstallerSettings installer = closedInstaller())
    {
        if (!prefs.isEmpty()) writeBytes(AppState::_prefsPath(), prefs);
        AppStateOptions options;
        options.clock = clock.fn();
        options.installer = std::move(installer);
        app = std::make_unique<AppState>(std::move(options));
        window.resize(1400, 1000);
    }
    ~TabFixture()
    {
        if (shownPluginDialog()) OverlayHost::of(&window)->closeEntry(OverlayHost::Kind::pluginDialog);
        delete page;
        app->dispose();
        shutdown_work::drain(10s);
    }
    // The code host's web pages as the official links name them; its API on a closed port.
    static plugin::InstallerSettings closedInstaller()
    {
        plugin::InstallerSettings installer;
        installer.apiBase = QUrl(QStringLiteral("http://127.0.0.1:9"));
        return installer;
    }
    void load() { waitTask(app->loadPlugins()); }
    PluginsTab* show()
    {
        settings::rememberTab(settings::kPluginsTab);
        page = new SettingsPage(*app, &window);
        page->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
        return tab();
    }
    PluginsTab* tab() const { return page ? page->findChild<PluginsTab*>() : nullptr; }
};

QStringList pillIds(PluginsTab* tab)
{
    QStringList ids;
    for (const SourcePill* pill : tab->sourcePicker()->pills()) ids << pill->id() + (pill->selected() ? "*" : "");
    return ids;
}

}  // namespace

class TestPluginsTab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
        plugin::workerLimits() = plugin::WorkerLimits();
    }

    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(pluginWorkerCount(), 0, 20000); }

    // Installed counts the local source, running, switched-off and failed
    // plug-ins; Official stays 4. The counts follow installs and removals.
    void countsFollowInstallsAndUninstalls()
    {
        TabFixture f;
        f.load();
        PluginsTab* tab = f.show();
        QVERIFY(tab);
        QCOMPARE(tab->installedTab()->label(), QString("Installed"));
        QCOMPARE(tab->installedTab()->count(), 1);
        QCOMPARE(tab->officialTab()->count(), 4);
        QVERIFY(tab->installedTab()->selected());
        QCOMPARE(tab->cardGrid()->keys(), (QStringList{"local", "empty"}));
        // Local and empty side by side.
        QCOMPARE(tab->cardGrid()->cards()[1]->y(), tab->cardGrid()->cards()[0]->y());

        const QString downloads = f.home.path() + "/download";
        waitTask(f.app->installPluginPackage(waitTask(f.app->fetchPluginFolder(copyFixturePlugin("echo", downloads)))));
        QTRY_COMPARE(tab->installedTab()->count(), 2);
        writePlugin(pluginFolder("broken"), {{"name", "Broken"}}, {{"index.js", "throw 1;"}});
        waitTask(f.app->setPluginEnabled("echo", false));
        QTRY_COMPARE(tab->installedTab()->count(), 3);
        QCOMPARE(tab->cardGrid()->keys(),
                 (QStringList{"local", "disabled:" + pluginFolder("echo"), "failed:" + pluginFolder("broken")}));
        QCOMPARE(tab->officialTab()->count(), 4);

        waitTask(f.app->uninstallPlugin("echo", pluginFolder("echo")));
        QTRY_COMPARE(tab->installedTab()->count(), 2);
        waitTask(f.app->uninstallPlugin(QString(), pluginFolder("broken")));
        QTRY_COMPARE(tab->installedTab()->count(), 1);
        QTRY_COMPARE(tab->cardGrid()->keys(), (QStringList{"local", "empty"}));
    }

    // The pills: the local source and the plug-ins that offer a library or a
    // search; a click switches and says so, the chosen one does nothing.
    void theSourcePickerSwitchesTheSource()
    {
        TabFixture f;
        copyFixturePlugin("harbour", AppState::pluginsDir());
        copyFixturePlugin("console", AppState::pluginsDir());
        f.load();
        PluginsTab* tab = f.show();
        QVERIFY(tab);
        QCOMPARE(pillIds(tab), (QStringList{"local*", "harbour"}));
        SourcePill* harbour = tab->sourcePicker()->pills()[1];
        QCOMPARE(harbour->line().text, QString("Requires Server address"));
        QVERIFY(harbour->line().color.has_value());
        QCOMPARE(harbour->tooltip(), std::optional<QString>("Requires Server address"));

        ToastRecorder toasts;
        clickShown(harbour);
        QCOMPARE(f.app->sourceId(), QString("harbour"));
        QTRY_COMPARE(pillIds(tab), (QStringList{"local", "harbour*"}));
        QCOMPARE(toasts.texts, QStringList{"Switched to \"Harbour Music\""});
        clickShown(tab->sourcePicker()->pills()[1]);
        QCOMPARE(toasts.texts.size(), 1);
        clickShown(tab->sourcePicker()->pills()[0]);
        QCOMPARE(f.app->sourceId(), QString("local"));
        QTRY_COMPARE(pillIds(tab), (QStringList{"local*", "harbour"}));
    }

    // The official list: three to a row, installed marks for running and
    // switched-off plug-ins of those ids, Install opening the dialog on the
    // entry's repository and the link card opening it empty. A new tab shows
    // Installed again.
    void anOfficialCardOpensTheInstallDialogWithItsAddress()
    {
        TabFixture f(R"({"disabledPlugins":["emby"]})");
        writePlugin(pluginFolder("plex"), {{"id", "plex"}, {"name", "My Plex"}},
                    {{"index.js", "export function search() { return {}; }"}});
        writePlugin(pluginFolder("emby"), {{"id", "emby"}}, {{"index.js", ""}});
        writePlugin(pluginFolder("jellyfin"), {{"id", "jellyfin"}}, {{"index.js", "throw 1;"}});
        f.load();
        PluginsTab* tab = f.show();
        QVERIFY(tab);
        clickShown(tab->officialTab());
        QVERIFY(tab->_official());
        QVERIFY(tab->officialTab()->selected());
        OfficialGrid* grid = tab->officialGrid();
        QVERIFY(grid);
        QVERIFY(!tab->cardGrid());
        QCOMPARE(grid->cards().size(), 5);
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            auto* card = qobject_cast<OfficialCard*>(grid->cards()[i]);
            shown << card->plugin().id + (card->installed() ? "=installed" : "");
        }
        QCOMPARE(shown, (QStringList{"jellyfin", "plex=installed", "subsonic", "emby=installed"}));
        QVERIFY(qobject_cast<LinkInstallCard*>(grid->cards()[4]));
        // Two rows: three cards, then two and an empty cell.
        QCOMPARE(grid->cards()[2]->y(), 0);
        QVERIFY(grid->cards()[3]->y() > grid->cards()[0]->height());
        QCOMPARE(grid->cards()[4]->x(), grid->cards()[1]->x());
        QCOMPARE(OfficialPlugin::all()[0].repo, QString("github.com/melvanto/mlv-plugin-jellyfin"));

        auto* jellyfin = qobject_cast<OfficialCard*>(grid->cards()[0]);
        clickShown(jellyfin->installButton());
        QTRY_VERIFY(shownPluginDialog());
        auto* install = qobject_cast<plugin_install::InstallFlowState*>(shownPluginDialog()->card()->content());
        QVERIFY(install);
        QCOMPARE(install->widget().link, std::optional<QString>("github.com/melvanto/mlv-plugin-jellyfin"));
        OverlayHost::of(&f.window)->closeEntry(OverlayHost::Kind::pluginDialog);
        QTRY_VERIFY(!shownPluginDialog());

        clickShown(grid->cards()[4]);
        QTRY_VERIFY(shownPluginDialog());
        install = qobject_cast<plugin_install::InstallFlowState*>(shownPluginDialog()->card()->content());
        QVERIFY(install);
        QCOMPARE(install->widget().link, std::nullopt);
        OverlayHost::of(&f.window)->closeEntry(OverlayHost::Kind::pluginDialog);

        // Another tab and back: the installed side again.
        f.page->_selectNav(0);
        f.page->_selectNav(settings::kPluginsTab);
        QTRY_VERIFY(f.tab() && f.tab() != tab);
        QVERIFY(!f.tab()->_official());
        QVERIFY(f.tab()->cardGrid());
    }

    // The tab starts the update check once it shows; the cards of plug-ins
    // with a newer release show the badge and the Update button. A tab made
    // again checks nothing more.
    void theUpdateCheckMarksCardsWithANewerVersion()
    {
        HttpTestServer api;
        api.route("/api/repos/acme/echo/releases/latest", HttpTestResponse::ok(R"({"tag_name":"v1.5.0"})"));
        api.route("/api/repos/acme/harbour/releases/latest", HttpTestResponse::ok(R"({"tag_name":"v2.4.1"})"));
        plugin::InstallerSettings installer;
        installer.webBase = QUrl(api.url(QString()));
        installer.apiBase = QUrl(api.url("/api"));
        const std::string site = api.url(QString()).toStdString();
        const Json prefs{{"pluginOrigins", {{"echo", site + "/acme/echo"}, {"harbour", site + "/acme/harbour"}}}};
        TabFixture f(QByteArray::fromStdString(json::dump(prefs)), installer);
        copyFixturePlugin("echo", AppState::pluginsDir());
        copyFixturePlugin("harbour", AppState::pluginsDir());
        f.load();
        QVERIFY(f.app->pluginUpdates().isEmpty());
        PluginsTab* tab = f.show();
        QVERIFY(tab);
        QTRY_COMPARE_WITH_TIMEOUT(f.app->pluginUpdates(), (QMap<QString, QString>{{"echo", "1.5.0"}}), 20000);
        auto* echo = qobject_cast<RunningCard*>(tab->cardGrid()->cards()[1]);
        auto* harbour = qobject_cast<RunningCard*>(tab->cardGrid()->cards()[2]);
        QVERIFY(echo && harbour);
        QTRY_COMPARE(echo->content().status.text, QString("Update available: v1.5.0"));
        QCOMPARE(echo->badges().last()->text(), QString("Update"));
        QCOMPARE(echo->actionButtons().size(), 1);
        QCOMPARE(harbour->actionButtons().size(), 0);
        // Each plug-in's check answers on its own: echo's may show before
        // harbour's request has reached the server.
        QTRY_COMPARE(api.requestCount(), 2);
        const int requests = api.requestCount();

        f.page->_selectNav(0);
        f.page->_selectNav(settings::kPluginsTab);
        QTRY_VERIFY(f.tab() && f.tab() != tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(api.requestCount(), requests);
    }

    // The header's, the switch row's and the footer's buttons.
    void theActionsOpenTheirPlaces()
    {
        TabFixture f;
        copyFixturePlugin("echo", AppState::pluginsDir());
        f.load();
        PluginsTab* tab = f.show();
        QVERIFY(tab);
        OpenRecorder opener;
        ToastRecorder toasts;
        clickShown(tab->findButton());
        clickShown(tab->docsLink());
        QDir(AppState::pluginsDir()).removeRecursively();
        clickShown(tab->openDirButton());
        QCOMPARE(opener.opened, (QStringList{"https://github.com/search?q=topic%3Amelvanto-plugin&type=repositories",
                                             "https://github.com/melvanto/melvanto/blob/main/docs/plugins.md",
                                             AppState::pluginsDir()}));
        QVERIFY(QDir(AppState::pluginsDir()).exists());

        copyFixturePlugin("echo", AppState::pluginsDir());
        writePlugin(pluginFolder("broken"), {{"name", "Broken"}}, {{"index.js", "throw 1;"}});
        clickShown(tab->reloadButton());
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"Loaded 1 plugins"}, 20000);
        QTRY_COMPARE(tab->installedTab()->count(), 3);

        clickShown(tab->installButton());
        QTRY_VERIFY(shownPluginDialog());
    }
};

QTEST_MAIN(TestPluginsTab)
#include "tst_plugins_tab.moc"
