// The plug-in settings dialog over a real plug-in and its worker: every
// setting kind edited and saved, through the state for a running plug-in and
// into its settings file for a stopped one; a failed save; the footer's
// buttons, whose labels and the account's hint show whole in every language;
// the program permission; signing in; uninstalling.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "core/files.h"
#include "core/shutdown_work.h"
#include "l10n/l10n.h"
#include "pages/common/dialog_parts.h"
#include "pages/common/plugin_dialog.h"
#include "pages/plugin_settings/plugin_settings.h"
#include "pages/plugin_settings/setting_views.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_clock.h"
#include "support/json_text.h"
#include "support/menu_pick.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"
#include "support/widget_input.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/elision_report.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/overlay_host.h"
#include "ui/tag_badge.h"
#include "ui/toggle.h"

using namespace std::chrono_literals;
using plugin::PluginSource;
using plugin_settings::PluginSettingsState;

namespace {

const QString kId = QStringLiteral("harbour");

struct SettingsFixture {
    TempHome home;
    FakeClock clock;
    std::unique_ptr<AppState> app;
    QWidget window;
    QString folder;

    explicit SettingsFixture(const QByteArray& prefs = {})
    {
        if (!prefs.isEmpty()) writeBytes(AppState::_prefsPath(), prefs);
        AppStateOptions options;
        options.clock = clock.fn();
        app = std::make_unique<AppState>(std::move(options));
        folder = copyFixturePlugin(kId, AppState::pluginsDir());
        QFile::setPermissions(folder + "/bin/hello.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        window.resize(1000, 1000);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~SettingsFixture()
    {
        if (plugin_ui::shownPluginDialog()) OverlayHost::of(&window)->closeEntry(OverlayHost::Kind::pluginDialog);
        app->dispose();
        shutdown_work::drain(10s);
    }

    void load() { waitTask(app->loadPlugins()); }
    std::shared_ptr<PluginSource> plugin() const
    {
        for (const auto& source : app->plugins())
            if (source->id() == kId) return source;
        return nullptr;
    }
    QString dataFile() const { return AppState::supportDir() + "/plugin-data/harbour/settings.json"; }

    PluginSettingsState* open(bool running)
    {
        plugin_settings::showPluginSettings(&window, *app, plugin::PluginManifest::read(folder), folder,
                                            running ? plugin() : nullptr);
        return shown();
    }
    static PluginSettingsState* shown()
    {
        plugin_ui::PluginDialogLayer* layer = plugin_ui::shownPluginDialog();
        return layer ? qobject_cast<PluginSettingsState*>(layer->card()->content()) : nullptr;
    }
    static void type(PluginSettingsState* dialog, const QString& key, const QString& text)
    {
        QLineEdit* editor = dialog->field(key);
        editor->clear();
        QTest::keyClicks(editor, text);
    }
    // Picks an entry of a choice's menu by its label.
    static bool choose(PluginSettingsState* dialog, const QString& key, const QString& label)
    {
        click(dialog->choiceOf(key));
        return chooseMenuEntry(label);
    }
    static bool saveAndWaitClosed(PluginSettingsState* dialog)
    {
        click(dialog->saveButton());
        return QTest::qWaitFor([] { return !plugin_ui::shownPluginDialog(); }, 20000);
    }
};

QString fileText(const QString& path) { return QString::fromUtf8(files::readAll(path)); }

}  // namespace

class TestPluginSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
        plugin::setPluginLanguage(QStringLiteral("en"));
        // The workers' own limits: a busy machine must not time a call out.
        plugin::workerLimits() = plugin::WorkerLimits();
    }

    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(pluginWorkerCount(), 0, 20000); }

    // A running plug-in: every kind is edited, the values reach the worker
    // and the owner-only file; a secret is masked until revealed.
    void runningPluginSavesEveryKind()
    {
        SettingsFixture f;
        f.load();
        const std::shared_ptr<PluginSource> plugin = f.plugin();
        QVERIFY(plugin);
        f.app->setSource(kId);
        PluginSettingsState* dialog = f.open(true);
        QVERIFY(dialog);
        QStringList keys;
        for (const Setting& item : dialog->items())
            keys << item.key + (PluginSettingsState::_isText(item) ? "=text" : "");
        QCOMPARE(keys, (QStringList{"server=text", "token=text", "lossless", "quality", "region=text"}));
        QCOMPARE(dialog->header()->badges().size(), 2);
        QCOMPARE(static_cast<UiBadge*>(dialog->header()->badges()[1])->text(), QString("Active"));
        QVERIFY(dialog->switchOf("lossless")->value());
        QCOMPARE(dialog->choiceOf("quality")->text(), QString("High"));

        SettingsFixture::type(dialog, "server", "  https://music.example:4533 ");
        SettingsFixture::type(dialog, "token", "s3cret");
        QLineEdit* token = dialog->field("token");
        QCOMPARE(token->echoMode(), QLineEdit::Password);
        QVERIFY(!token->displayText().contains("s3cret"));
        click(dialog->revealButton("token"));
        QCOMPARE(token->displayText(), QString("s3cret"));
        QCOMPARE(dialog->revealButton("token")->tooltip(), std::optional<QString>("Hide"));
        click(dialog->revealButton("token"));
        QVERIFY(!token->displayText().contains("s3cret"));
        click(dialog->switchOf("lossless"));
        QVERIFY(!dialog->switchOf("lossless")->value());
        QVERIFY(SettingsFixture::choose(dialog, "quality", "max"));
        QCOMPARE(dialog->choiceOf("quality")->text(), QString("max"));
        SettingsFixture::type(dialog, "region", "eu");

        ToastRecorder toasts;
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(toasts.texts, QStringList{"Saved"});
        QCOMPARE(plugin->setting("server"), QString("https://music.example:4533"));
        QCOMPARE(plugin->setting("lossless"), QString());
        QCOMPARE(plugin->setting("quality"), QString("max"));
        QCOMPARE(plugin->setting("region"), QString("eu"));
        QCOMPARE(waitTask(plugin->invoke("settingOf", {{"key", "token"}})), Json("s3cret"));
        const Json file = json::parse(files::readAll(f.dataFile()));
        QCOMPARE(file.value("token", std::string()), std::string("s3cret"));
        QCOMPARE(file.value("lossless", std::string("x")), std::string());
        QCOMPARE(QFile::permissions(f.dataFile()) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The same plug-in: only settings changed.
        QCOMPARE(f.plugin(), plugin);
    }

    void runningPluginUnchangedSendsNothing()
    {
        SettingsFixture f;
        f.load();
        PluginSettingsState* dialog = f.open(true);
        QSignalSpy notified(f.app.get(), &AppState::anyAreaChanged);
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(notified.count(), 0);
        QVERIFY(!QFile::exists(f.dataFile()));
    }

    // A stopped plug-in: the file's values show as they are (undeclared keys
    // kept, other JSON types as text); Save writes trimmed texts over them
    // and appends the declared keys the file lacked.
    void stoppedPluginWritesItsFile()
    {
        SettingsFixture f(R"({"disabledPlugins":["harbour"]})");
        // Ordinary literals: moc reads the slashes of a link in a raw one as a comment.
        writeBytes(f.dataFile(), "{\"server\":\"https://a.example \",\"extra\":true,\"quality\":\"nope\",\"n\":5}");
        PluginSettingsState* dialog = f.open(false);
        QVERIFY(dialog);
        QCOMPARE(dialog->field("server")->text(), QString("https://a.example "));
        QCOMPARE(dialog->choiceOf("quality")->text(), QString("Select"));
        QVERIFY(dialog->choiceOf("quality")->placeholder());
        QVERIFY(dialog->switchOf("lossless")->value());
        QVERIFY(dialog->ops().contains("signIn"));
        QVERIFY(!dialog->accountCard());
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(fileText(f.dataFile()),
                 QString("{\"server\":\"https://a.example\",\"extra\":\"true\",\"quality\":\"nope\",\"n\":\"5\","
                         "\"token\":\"\",\"lossless\":\"true\",\"region\":\"\"}"));
        QCOMPARE(QFile::permissions(f.dataFile()) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // Nothing differs now: nothing is written.
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        files::touch(f.dataFile(), old);
        dialog = f.open(false);
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(QFileInfo(f.dataFile()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    void unreadableFilesShowTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"server\":");
        QTest::newRow("not an object") << QByteArray("[\"server\"]");
        QTest::newRow("no file") << QByteArray();
    }

    void unreadableFilesShowTheDefaults()
    {
        QFETCH(QByteArray, content);
        SettingsFixture f(R"({"disabledPlugins":["harbour"]})");
        if (!content.isEmpty()) writeBytes(f.dataFile(), content);
        PluginSettingsState* dialog = f.open(false);
        QVERIFY(dialog->saved().isEmpty());
        QCOMPARE(dialog->field("server")->text(), QString());
        QCOMPARE(dialog->choiceOf("quality")->text(), QString("High"));
        // Enter in a field saves like the button: the defaults are written.
        QTest::keyClick(dialog->field("region"), Qt::Key_Return);
        QTRY_VERIFY(!plugin_ui::shownPluginDialog());
        QCOMPARE(json::parse(files::readAll(f.dataFile())).value("quality", std::string()), std::string("high"));
    }

    // A file that cannot be written: the failure's text, nothing written,
    // the dialog open with what was typed and Save usable again.
    void aFailedSaveKeepsTheDialog()
    {
        SettingsFixture f(R"({"disabledPlugins":["harbour"]})");
        writeBytes(AppState::supportDir() + "/plugin-data/harbour", "a file where the folder goes");
        PluginSettingsState* dialog = f.open(false);
        SettingsFixture::type(dialog, "server", "https://b.example");
        ToastRecorder toasts;
        click(dialog->saveButton());
        QTRY_COMPARE(toasts.texts.size(), 1);
        QVERIFY2(toasts.texts[0].startsWith("Failed to save: "), qPrintable(toasts.texts[0]));
        QCOMPARE(SettingsFixture::shown(), dialog);
        QVERIFY(!dialog->saving());
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(dialog->saveButton()->label(), QString("Save"));
        QCOMPARE(dialog->field("server")->text(), QString("https://b.example"));
        QVERIFY(!QFile::exists(f.dataFile()));
    }

    void footerButtons_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("no settings, no programs") << R"({"id":"bare"})"
                                                  << "done";
        QTest::newRow("programs only") << R"({"id":"bare","permissions":{"process":["x"]}})"
                                       << "cancel,save";
        QTest::newRow("a setting with an empty key only") << R"({"id":"bare","settings":[{"key":"","label":"x"}]})"
                                                          << "done";
        QTest::newRow("a setting") << R"({"id":"bare","settings":[{"key":"a"}]})"
                                   << "cancel,save";
    }

    void footerButtons()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, buttons);
        SettingsFixture f;
        const QString folder =
            writePlugin(AppState::pluginsDir() + "/bare", json::parse(manifest.toUtf8()), {{"index.js", ""}});
        plugin_settings::showPluginSettings(&f.window, *f.app, plugin::PluginManifest::read(folder), folder);
        PluginSettingsState* dialog = SettingsFixture::shown();
        QStringList shown;
        if (dialog->doneButton()) shown << "done";
        if (dialog->cancelButton()) shown << "cancel";
        if (dialog->saveButton()) shown << "save";
        QCOMPARE(shown.join(","), buttons);
        click(dialog->doneButton() ? dialog->doneButton() : dialog->cancelButton());
        QTRY_VERIFY(!plugin_ui::shownPluginDialog());
        QVERIFY(!QFile::exists(AppState::supportDir() + "/plugin-data/bare/settings.json"));
    }

    // Cancel and Save are 96 px wide or as wide as their label; the account's
    // hint wraps: nothing of the dialog's own is cut in any language.
    void theFooterAndTheAccountShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"en", "de", "es", "fr", "ja", "ru"}) QTest::newRow(language) << language;
    }
    void theFooterAndTheAccountShowWhole()
    {
        QFETCH(QString, language);
        l10n::syncGlobalL10n(l10n::Locale(language));
        SettingsFixture f;
        f.load();
        PluginSettingsState* dialog = f.open(true);
        QVERIFY(dialog && dialog->accountCard());
        for (Btn* button : {dialog->cancelButton(), dialog->saveButton()}) {
            QCOMPARE(button->width(), std::max(96, button->sizeHint().width()));
            if (language == QLatin1String("en")) QCOMPARE(button->width(), 96);
        }
        QStringList cut;
        theme::setElisionListener([&cut](const QString& whole, const QString&) { cut << whole; });
        (void)f.window.grab();
        theme::setElisionListener({});
        const AppLocalizations& l = l10n::L();
        for (const QString& own : {l.actionCancel(), l.actionSave(), l.pluginSignInSyncHint()})
            QVERIFY2(!cut.contains(own), qPrintable(own));
        l10n::syncGlobalL10n(l10n::Locale(QStringLiteral("en")));
    }

    // The switch changes what the worker may start, and only a change reloads.
    void theProgramSwitchChangesWhatTheWorkerMayRun()
    {
        SettingsFixture f;
        f.load();
        const std::shared_ptr<PluginSource> before = f.plugin();
        QCOMPARE(waitTask(before->invoke("tryProgram", Json::object())),
                 Json("spawn: starting programs is not allowed: allow it for this plugin in Settings"));
        PluginSettingsState* dialog = f.open(true);
        QVERIFY(!dialog->programsSwitch()->value());
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(f.plugin(), before);

        dialog = f.open(true);
        click(dialog->programsSwitch());
        QVERIFY(dialog->programsSwitch()->value());
        QVERIFY(SettingsFixture::saveAndWaitClosed(dialog));
        QCOMPARE(dumped(AppState::_prefs().value("allowPrograms", Json())), QString("[\"harbour\"]"));
        const std::shared_ptr<PluginSource> after = f.plugin();
        QVERIFY(after && after != before);
        QVERIFY(after->allowPrograms());
        QCOMPARE(waitTask(after->invoke("tryProgram", Json::object())), Json("exit 0"));
    }

    // Sign In closes the dialog first; the dialog opened again shows the account.
    void signingInClosesTheDialogFirst()
    {
        SettingsFixture f;
        f.load();
        PluginSettingsState* dialog = f.open(true);
        auto* card = qobject_cast<plugin_settings::AccountCard*>(dialog->accountCard());
        QVERIFY(card);
        QCOMPARE(card->name(), QString("Not signed in"));
        QCOMPARE(card->button()->label(), QString("Sign In"));
        bool closedFirst = false;
        QObject::connect(f.app.get(), &AppState::accountsChanged, f.app.get(),
                         [&] { closedFirst = closedFirst || !plugin_ui::shownPluginDialog(); });
        ToastRecorder toasts;
        click(card->button());
        QVERIFY(!plugin_ui::shownPluginDialog());
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"Signed in: Mira"}, 20000);
        QVERIFY(closedFirst);

        // The card follows the state's account while the dialog is open.
        card = qobject_cast<plugin_settings::AccountCard*>(f.open(true)->accountCard());
        internals(*f.app).accounts.insert(kId, Account{"u1", "Mira", {}});
        f.app->notifyListeners(StateArea::accounts);
        QTRY_COMPARE(card->name(), QString("Mira"));
        QCOMPARE(card->status(), QString("Signed in"));
        QCOMPARE(card->button()->label(), QString("Sign Out"));
    }

    // Uninstall asks first (the dialog gone); cancelling keeps everything,
    // confirming removes the folder and its data and stops the worker.
    void uninstallAsksRemovesAndStops()
    {
        SettingsFixture f(R"({"allowPrograms":["harbour"]})");
        writeBytes(f.dataFile(), R"({"server":"x"})");
        f.load();
        QCOMPARE(pluginWorkerCount(), 1);
        PluginSettingsState* dialog = f.open(true);
        click(dialog->uninstallButton());
        QVERIFY(!plugin_ui::shownPluginDialog());
        QTRY_VERIFY(common::openActionDialog());
        click(common::openActionDialog()->cancelButton());
        QTRY_VERIFY(!common::openActionDialog());
        QVERIFY(QFile::exists(f.folder + "/plugin.json"));
        QCOMPARE(f.app->plugins().size(), 1);

        ToastRecorder toasts;
        click(f.open(true)->uninstallButton());
        QTRY_VERIFY(common::openActionDialog());
        QCOMPARE(common::openActionDialog()->submitButton()->label(), QString("Uninstall"));
        click(common::openActionDialog()->submitButton());
        QTRY_COMPARE_WITH_TIMEOUT(toasts.texts, QStringList{"Uninstalled \"Harbour Music\""}, 20000);
        QVERIFY(!QFileInfo::exists(f.folder));
        QVERIFY(!QFileInfo::exists(AppState::supportDir() + "/plugin-data/harbour"));
        QVERIFY(f.app->plugins().isEmpty());
        QCOMPARE(dumped(AppState::_prefs().value("allowPrograms", Json())), QString("[]"));
        QTRY_COMPARE_WITH_TIMEOUT(pluginWorkerCount(), 0, 20000);
    }
};

QTEST_MAIN(TestPluginSettings)
#include "tst_plugin_settings.moc"
