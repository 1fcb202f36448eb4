/*
 * Checks the settings page on the real widgets: its tabs, the fit of its columns and texts,
 * language and accent, cache sizes and clearing, the shortcut list, and the About card. Most tests
 * build a FixtureApp, put a SettingsPage over it in a bare window, drive it with simulated clicks
 * and then compare widgets, application state and files on disk. Animations run on a manual clock,
 * so they move on only when a test steps it. The remembered tab, language, accent and clock are
 * program-wide, so init() and cleanup() reset them around each test. Anything that must act on the
 * state before the page reads it has to come before makePage().
 */
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/async.h"
#include "core/external_opener.h"
#include "core/files.h"
#include "core/log.h"
#include "core/settings_file.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/l10n.h"
#include "pages/settings/about_tab.h"
#include "pages/settings/general_tab.h"
#include "pages/settings/key_caps.h"
#include "pages/settings/settings_blocks.h"
#include "pages/settings/settings_controls.h"
#include "pages/settings/settings_page.h"
#include "pages/settings/settings_tab.h"
#include "pages/settings/shortcuts_tab.h"
#include "pages/settings/storage_section.h"
#include "pages/settings/theme_settings_tokens.h"
#include "shell/melvanto.h"
#include "shell/page_host.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "state/app_shortcuts.h"
#include "support/app_state_test_access.h"
#include "support/stuck_file.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "telemetry/analytics.h"
#include "telemetry/service_settings.h"
#include "telemetry/updater.h"
#include "ui/action_dialogs.h"
#include "ui/buttons.h"
#include "ui/elision_report.h"
#include "ui/keyed_widget_switcher.h"
#include "ui/menu.h"
#include "ui/menu_panel.h"
#include "ui/mini_player.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/tap.h"
#include "ui/theme.h"
#include "ui/toggle.h"

using settings::Storage;

namespace {

// Both units are 64-bit so that products such as 3 * kGiB (3,221,225,472) do not overflow an int.
constexpr qint64 kMiB = 1'048'576;
constexpr qint64 kGiB = 1'073'741'824;
// The image cache's 2 GiB, the audio cache's 1 GiB and the API store's 200 MiB.
constexpr qint64 kShippedScale = 3'430'940'672;

// Sets the program-wide language to English whatever the system uses. init() and cleanup() both
// call it, as the tests compare English labels and some of them switch the language.
const AppLocalizations& english()
{
    l10n::syncGlobalL10n(l10n::resolveAppLocale(QList<l10n::Locale>{l10n::Locale(QStringLiteral("en"))}));
    return l10n::L();
}

// A file of the size whose bytes take no room on the disk.
void writeSparse(const QString& path, qint64 size)
{
    // QFile creates a missing file but not its missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed QVERIFY returns from this helper only. The test is marked as failed, but its caller
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

// Finds the root panel of the open menu: submenu panels have a parent panel and are passed over.
// Gives null when no menu is open, so callers verify the result before using it.
MenuPanel* openPanel()
{
    QWidget* layer = menu::openMenu();
    if (!layer) return nullptr;
    for (auto* panel : layer->findChildren<MenuPanel*>())
        if (!panel->parentPanel()) return panel;
    return nullptr;
}

// A point of the open menu's layer in its window's coordinates.
QPoint inWindow(QPoint inLayer)
{
    // A menu must be open here, since the layer is used without a check. Callers establish that by
    // verifying openPanel() first.
    QWidget* layer = menu::openMenu();
    return layer->mapTo(layer->window(), inLayer);
}

// The platform's opener, recording what it is asked to open.
class RecordingOpener : public platform::ExternalOpener {
public:
    // Reports success without starting a browser, so the caller goes on as if the page had opened.
    bool openWebAddress(const QUrl& address) override
    {
        addresses << address;
        return true;
    }
    // Like openWebAddress(), only records the request and reports success.
    bool openFolder(const QString& absolutePath) override
    {
        folders << absolutePath;
        return true;
    }
    QList<QUrl> addresses;
    QStringList folders;
};

// The update component, recording the checks it is asked for.
class RecordingUpdater : public platform::AutoUpdater {
public:
    // The list belongs to the test, because the updater itself is handed over to
    // telemetry::Updater and is then out of the test's reach. The list must outlive this object.
    explicit RecordingUpdater(QList<bool>& checks) : checks_(checks) {}
    void setFeedUrl(const QUrl& url) override { url_ = url; }
    void setScheduledCheckInterval(int seconds) override { interval_ = seconds; }
    void checkForUpdates(bool inBackground) override { checks_ << inBackground; }
    QUrl feedUrl() const override { return url_; }
    int scheduledCheckInterval() const override { return interval_; }

private:
    QList<bool>& checks_;
    QUrl url_;
    // Stays -1 until an interval is set.
    int interval_ = -1;
};

}  // namespace

// The settings page over the view fixture's state in a window of its own;
// the language and the accent through the whole program's root view.
class TestSettingsPage : public QObject {
    Q_OBJECT

private:
    // Installed by init() as the clock of all motion; time stands still until step() advances it.
    motion::ManualClock clock_;
    // Made by makePage() if the test has not made it already. It survives window_.reset(), so one
    // test can show several pages over the same state.
    std::unique_ptr<FixtureApp> app_;
    // Owns the page as its child widget, so resetting the window destroys the page too.
    std::unique_ptr<QWidget> window_;
    // Not owning. After window_.reset() it points to a destroyed page until makePage() or
    // cleanup() sets it again.
    SettingsPage* page_ = nullptr;

    // The first star opens the unique_ptr, the second asks the FixtureApp for its AppState.
    // makeApp() or makePage() must have run.
    AppState& app() { return **app_; }
    QString support() const { return app_->home.supportDir(); }

    void makeApp() { app_ = std::make_unique<FixtureApp>(); }

    // Shows a new page over the current state, creating the state only when there is none. A test
    // that needs a stored language, filled caches or a changed configuration calls makeApp() first
    // and prepares them before this call.
    void makePage(QSize size = {1280, 900})
    {
        if (!app_) makeApp();
        window_ = std::make_unique<QWidget>();
        window_->resize(size);
        page_ = new SettingsPage(app(), window_.get());
        // The window has no layout, so the page gets its size by hand and would not follow a later
        // resize.
        page_->setGeometry(window_->rect());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Advances in frames of 16 ms and handles events after each, so that animations pass through
    // their intermediate states. The time is rounded up to whole frames: step(200) makes 13 of
    // them, 208 ms.
    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) {
            clock_.advance(16);
            QCoreApplication::processEvents();
        }
    }

    // Clicks the centre unless a point is given. QPoint(0, 0) counts as null, so it means the
    // centre too and not the top left corner.
    void click(QWidget* target, QPoint at = {})
    {
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, at.isNull() ? target->rect().center() : at);
        QCoreApplication::processEvents();
    }

    // Null while another tab is shown.
    settings::GeneralTab* general() const { return qobject_cast<settings::GeneralTab*>(page_->content()); }

    // Null unless the General tab is shown, which lets measured() fail with a message and not
    // crash.
    Storage* storage()
    {
        settings::GeneralTab* tab = general();
        return tab ? tab->storage() : nullptr;
    }

    // Writes the three caches: 7 MiB of results, 5 MiB of audio, 300 MiB of images.
    void fillCaches()
    {
        // The three sizes add up to 312 MiB, the total that the storage tests expect in the
        // section and in the toast.
        writeSparse(support() + "/cache/api/ab/entry.json", 7 * kMiB);
        writeSparse(support() + "/cache/audio/fixture@a/0123456789abcdef01234567.mp3", 5 * kMiB);
        writeSparse(support() + "/cache/images/12/cover.jpg", 300 * kMiB);
    }

    // What the clearing must leave alone, with its bytes.
    QMap<QString, QByteArray> neighbours()
    {
        // The settings the program saved at start reach the file first.
        SettingsFile::at(support() + "/prefs.json").waitForWrites(std::chrono::seconds(10));
        // The expected bytes of the two other files are written out here; clearingAsksFirst()
        // creates them with the same contents before it calls this. The preferences are read from
        // disk, which is why pending writes had to end first.
        return {{support() + "/prefs.json", fileBytes(support() + "/prefs.json")},
                {support() + "/cache/notes.txt", "beside the caches"},
                {support() + "/plugin-data/fixture/settings.json", "{}"}};
    }

    // Waits until all three sizes are known. They are measured asynchronously and are empty
    // optionals until then; the clear button depends on them, so tests call this before clicking
    // it.
    void measured()
    {
        QVERIFY(storage());
        QTRY_VERIFY(storage()->apiBytes() && storage()->audioBytes() && storage()->imageBytes());
    }

private slots:
    void init()
    {
        // The clock goes in before any widget exists, so no animation starts on real time. The
        // remembered tab outlives pages, and without the reset a test would open on the tab its
        // predecessor chose.
        motion::setClock(&clock_);
        settings::rememberTab(0);
        english();
    }

    void cleanup()
    {
        // The order matters: the menu closes while its window still exists, and the page goes
        // before the state it refers to. The accent and the language are put back because tests
        // change them for the whole program.
        menu::closeMenu();
        window_.reset();
        page_ = nullptr;
        app_.reset();
        motion::setClock(nullptr);
        theme::apply(0);
        english();
        // Runs the pending events, deferred deletions among them, before the next test starts.
        QTest::qWait(0);
    }

    // ---- The page and its tabs ---------------------------------------------

    void theChosenTabOutlivesThePage()
    {
        // Nothing has been chosen since init(), so the page opens on tab 0, General.
        makePage();
        QCOMPARE(page_->switcher()->currentKey(), QStringLiteral("general"));
        QVERIFY(general());
        click(page_->navEntry(4));
        QCOMPARE(page_->switcher()->currentKey(), QStringLiteral("about"));
        QVERIFY(qobject_cast<settings::AboutTab*>(page_->content()));
        QVERIFY(page_->navEntry(4)->selected() && !page_->navEntry(0)->selected());

        // Only the page is destroyed. The new one can know of the About tab only through the
        // remembered choice.
        window_.reset();
        makePage();
        QCOMPARE(page_->switcher()->currentKey(), QStringLiteral("about"));

        // Sent to the Plugins tab from elsewhere, whatever was chosen last.
        window_.reset();
        // Starts from another route, so that the path check below proves that openPluginSettings()
        // navigates as well as choosing the tab.
        app().go(QStringLiteral("/library/albums"));
        settings::openPluginSettings(app());
        QCOMPARE(app().path(), QStringLiteral("/settings"));
        makePage();
        // The choice is already tab 2, although About was the last one clicked.
        QCOMPARE(SettingsPage::selectedTab(), 2);
        QCOMPARE(page_->switcher()->currentKey(), QStringLiteral("plugins"));
    }

    void theShownTabKeepsItsContentAndScrollAnotherStartsAtTheTop()
    {
        // A height of 420 px is too little for the General tab, which gives the scroll bar a range
        // to test with.
        makePage({1280, 420});
        QScrollBar* bar = page_->scroll()->verticalScrollBar();
        // The range is known only once the layout has run, so it is waited for before a value of
        // 40 can be set.
        QTRY_VERIFY(bar->maximum() > 40);
        bar->setValue(40);
        // A guarded pointer, which turns null when the old content is deleted; the end of the test
        // relies on that.
        QPointer<QWidget> content = page_->content();

        // Clicking the entry of the shown tab must neither rebuild its content nor move the scroll
        // position.
        click(page_->navEntry(0));
        QCOMPARE(page_->content(), content.data());
        QCOMPARE(bar->value(), 40);

        click(page_->navEntry(4));
        QCOMPARE(bar->value(), 0);
        // The new tab fades in over a picture of the old one, which fades out.
        step(96);
        const QList<motion::KeyedSwitcher::Shown> shown = page_->switcher()->switcher().shown(QSizeF(600, 400));
        // In the middle of the change both entries are present, with the new one last. Its zero
        // offset shows that it fades without sliding.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.last().look.opacity > 0.2 && shown.last().look.opacity < 0.8);
        QCOMPARE(shown.last().look.offset, QPointF());
        // Together with the 96 ms above this makes 256 ms, by which time the change is over and
        // only the new entry is left.
        step(160);
        QCOMPARE(page_->switcher()->switcher().entryCount(), 1);
        // The old content may be deleted later through the event loop, so its end is waited for.
        QTRY_VERIFY(!content);
    }

    // ---- Fitting the window --------------------------------------------------

    // The two columns stand centred with their gap, each at most 512 px and
    // both inside the window; at the smallest window they narrow equally.
    void theColumnsAreCentredWithTheirGap_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("column");
        // Only tabs laid out in two columns take part: General, Shortcuts and MCP.
        for (int tab : {0, 1, 3}) {
            const QByteArray name = SettingsPage::contentKey(tab).toUtf8();
            // The page at the smallest window, at 1440 and at 1900 (right of the rail).
            QTest::newRow(name + " 1280") << tab << 1208 << (1208 - 280 - 32 - 24) / 2;
            // The same sum gives (1368 - 336) / 2 = 516 px here, so the limit of 512 already
            // applies.
            QTest::newRow(name + " 1440") << tab << 1368 << 512;
            QTest::newRow(name + " 1900") << tab << 1828 << 512;
        }
    }
    void theColumnsAreCentredWithTheirGap()
    {
        QFETCH(int, tab);
        QFETCH(int, pageWidth);
        QFETCH(int, column);
        settings::rememberTab(tab);
        // The MCP tab is measured with authentication required. The state is made by hand because
        // the configuration has to change before the page is built.
        if (tab == 3) {
            makeApp();
            async::start(app().updateMcpConfig(app().mcpConfig().copyWith({.requireAuth = true})),
                         QStringLiteral("test: "));
        }
        makePage({pageWidth, 800});
        QWidget* viewport = page_->scroll()->viewport();
        QRect left;
        QRect right;
        QTRY_VERIFY(!page_->content()->findChildren<settings::Section*>().isEmpty());
        // Sorts the sections by the side of the viewport their centre lies on and unites the boxes
        // of each side. Two sections stacked on the left thus become one rectangle as wide as the
        // column.
        for (settings::Section* section : page_->content()->findChildren<settings::Section*>()) {
            const QRect box(section->mapTo(viewport, QPoint(0, 0)), section->size());
            QRect& side = box.center().x() < viewport->width() / 2 ? left : right;
            side = side.isNull() ? box : side.united(box);
        }
        // Waits for the layout to settle; the comparisons after it can then be made at once.
        QTRY_COMPARE(left.width(), column);
        QCOMPARE(right.width(), column);
        // QRect::right() is the last pixel inside the rectangle, one less than left + width, hence
        // the + 1 here and below.
        QCOMPARE(right.left() - (left.right() + 1), 24);
        QVERIFY(left.left() >= 0 && right.right() < viewport->width());
        const int before = left.left();
        const int after = viewport->width() - (right.right() + 1);
        // An odd remainder cannot be split evenly, so the margins may differ by one pixel.
        QVERIFY2(std::abs(before - after) <= 1, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
    }

    // At the smallest window every tab ends with room for the mini player
    // (the copy buttons of the MCP tab come out from under it, token or not),
    // and its texts show whole in every language: hints and labels wrap.
    void everyTabFitsTheSmallestWindow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("token");
        // Seven languages with five rows each: three plain tabs, and the MCP tab with and without
        // a token.
        for (const char* language : {"en", "fr", "de", "es", "ru", "ja", "ko"}) {
            for (int tab : {0, 1, 4})
                QTest::newRow(SettingsPage::contentKey(tab).toUtf8() + ' ' + language) << tab << language << false;
            QTest::newRow(QByteArray("mcp ") + language) << 3 << language << false;
            QTest::newRow(QByteArray("mcp with token ") + language) << 3 << language << true;
        }
    }
    void everyTabFitsTheSmallestWindow()
    {
        QFETCH(int, tab);
        QFETCH(QString, language);
        QFETCH(bool, token);
        makeApp();
        // Language and configuration are set before the page is built, so it is laid out with the
        // final texts.
        app().setLang(language);
        async::start(app().updateMcpConfig(app().mcpConfig().copyWith({.requireAuth = token})),
                     QStringLiteral("test: "));
        settings::rememberTab(tab);
        makePage({1208, 800});
        // Lets animations run on before the window is painted and measured.
        step(400);

        QStringList cut;
        // Painting reports each text it has to shorten, and grab() forces that painting. The
        // listener holds a reference to the local list, so it is removed right after the grab.
        theme::setElisionListener([&cut](const QString& whole, const QString&) { cut << whole; });
        (void)window_->grab();
        theme::setElisionListener({});
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));

        QScrollBar* bar = page_->scroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The lowest y a control may reach once the page is scrolled to its end; the mini player
        // takes the room below it.
        const int clear = window_->height() - MiniPlayer::kPageRoom;
        for (QWidget* control : page_->content()->findChildren<QWidget*>()) {
            // Only clickable controls count, and hidden ones are skipped. Plain text and
            // decoration may reach under the mini player.
            if (!qobject_cast<Tap*>(control) || !control->isVisibleTo(window_.get())) continue;
            const int bottom = control->mapTo(window_.get(), QPoint(0, control->height())).y();
            QVERIFY2(bottom <= clear,
                     qPrintable(QStringLiteral("%1 ends at %2").arg(control->accessibleName()).arg(bottom)));
        }
    }

    // ---- General: language and accent ----------------------------------------

    void languageMenuListsTheTable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("checked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing stored") << "system" << 0 << "Follow System";
        // A code that is not in the table falls back to the first row, just like "system".
        QTest::newRow("unknown code") << "xx" << 0 << "Follow System";
        QTest::newRow("traditional Chinese") << "zh_Hant" << 2 << "繁體中文";
        QTest::newRow("Russian, last") << "ru" << 9 << "Русский";
    }

    void languageMenuListsTheTable()
    {
        QFETCH(QString, stored);
        QFETCH(int, checked);
        QFETCH(QString, shown);
        makeApp();
        // Written straight into the state's field, so that even the unknown code "xx" gets there
        // without going through setLang().
        internals(app()).lang = stored;
        makePage();
        settings::DropDown* button = general()->languageButton();
        QCOMPARE(button->text(), shown);

        click(button);
        MenuPanel* panel = openPanel();
        QVERIFY(panel);
        // Follow System and nine languages. The test data gives the ticked row as an index into
        // this order, so a new language shifts the numbers there.
        QCOMPARE(panel->rowCount(), 10);
        const QStringList expected{"Follow System", "简体中文", "繁體中文", "English", "日本語",
                                   "한국어",        "Français", "Deutsch",  "Español", "Русский"};
        for (int i = 0; i < panel->rowCount(); ++i) {
            QCOMPARE(panel->item(i).label, expected[i]);
            QCOMPARE(panel->item(i).ticked, i == checked);
        }
        // The menu opens below the button.
        const QPoint below = button->mapTo(window_.get(), QPoint(0, button->height()));
        // The panel's box is in the coordinates of the menu layer and the button's edge in those
        // of the window, so the box is converted before they are compared.
        QVERIFY(inWindow(panel->boxGeometry().topLeft()).y() >= below.y());
    }

    void languageRelabelsTheRailAndThePageAtOnceAndIsSaved()
    {
        // Runs the whole program in a temporary home of its own and does not use app_ or
        // makePage(), since the rail lies outside the settings page.
        TempHome home;
        // Saved before the root view is built, so the program starts in English whatever the
        // system language is.
        AppState::_savePrefs(Json{{"lang", "en"}});
        Melvanto root;
        root.resize(1280, 900);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        AppState& state = root.app();
        state.go(QStringLiteral("/settings"));
        auto* shell = root.findChild<Shell*>();
        // The page host may not show the page at once after go(), so its arrival is waited for.
        QTRY_VERIFY(qobject_cast<SettingsPage*>(shell->pageHost()->currentPage()));
        step(500);
        auto* page = qobject_cast<SettingsPage*>(shell->pageHost()->currentPage());
        auto* tab = qobject_cast<settings::GeneralTab*>(page->content());
        QVERIFY(tab);
        // The first measurement is over before the language changes, so it cannot alter the
        // storage section in the middle of the checks.
        QTRY_VERIFY(tab->storage()->apiBytes());
        QCOMPARE(shell->rail()->button("gear")->tooltip(), std::optional<QString>("Settings"));
        QCOMPARE(page->navEntry(0)->label(), QStringLiteral("General"));

        click(tab->languageButton());
        MenuPanel* panel = openPanel();
        QVERIFY(panel);
        // Row 7 is Deutsch, counting from Follow System as 0. The click goes to the native window
        // at a position, so it reaches whatever really lies there and not a widget picked by the
        // test.
        QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, inWindow(panel->rowGeometry(7).center()));
        QTRY_COMPARE(state.lang(), QStringLiteral("de"));
        QCOMPARE(AppState::_prefs().value("lang", std::string()), std::string("de"));

        // Relabelled within the same turn, without building the page again.
        const AppLocalizations& de = l10n::L();
        // One comparison with a literal is needed: the others compare with the current table, and
        // would hold even if that were still English.
        QCOMPARE(de.settingsGeneral(), QStringLiteral("Allgemein"));
        QCOMPARE(shell->rail()->button("gear")->tooltip(), std::optional<QString>(de.navSettings()));
        QCOMPARE(shell->pageHost()->currentPage(), page);
        QCOMPARE(page->content(), tab);
        QCOMPARE(page->navEntry(0)->label(), de.settingsGeneral());
        QCOMPARE(page->navEntry(4)->label(), de.settingsAbout());
        QCOMPARE(tab->languageButton()->text(), QStringLiteral("Deutsch"));
        QCOMPARE(tab->storage()->clearButton()->label(), de.storageClearCache());
        QCOMPARE(tab->swatch(0)->tooltip(), std::optional<QString>(de.swatchLilac()));
        QStringList titles;
        // The order of the titles is checked along with their wording.
        for (settings::Section* section : tab->findChildren<settings::Section*>()) titles << section->title();
        QCOMPARE(titles, QStringList({de.settingsAppearance(), de.settingsLyrics(), de.settingsPlayback(),
                                      de.settingsStorage()}));

        // The About card's buttons follow too.
        page->_selectNav(4);
        settings::About* card = qobject_cast<settings::AboutTab*>(page->content())->card();
        // Set through the state and not through the menu, as the General tab with its language
        // button is no longer shown.
        state.setLang(QStringLiteral("ja"));
        const AppLocalizations& ja = l10n::L();
        QCOMPARE(ja.settingsAbout(), QStringLiteral("情報"));
        QCOMPARE(card->checkButton()->label(), ja.aboutCheckUpdate());
        QCOMPARE(card->logsButton()->label(), ja.aboutOpenFolder());
        QCOMPARE(page->navEntry(4)->label(), ja.settingsAbout());
        // Disposed of while the temporary home still exists.
        root.dispose();
    }

    void theThirdSwatchRecoloursTheProgram()
    {
        TempHome home;
        Melvanto root;
        root.resize(1280, 900);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        root.app().go(QStringLiteral("/settings"));
        auto* shell = root.findChild<Shell*>();
        QTRY_VERIFY(qobject_cast<SettingsPage*>(shell->pageHost()->currentPage()));
        step(500);
        auto* tab = qobject_cast<settings::GeneralTab*>(
            qobject_cast<SettingsPage*>(shell->pageHost()->currentPage())->content());
        // A fresh home starts with the first accent, whose ring is fully drawn from the beginning.
        QVERIFY(tab->swatch(0)->selected());
        QCOMPARE(tab->swatch(0)->ring(), 1.0);

        click(tab->swatch(2));
        QCOMPARE(root.app().accentIndex(), 2);
        QCOMPARE(theme::accent, QColor::fromRgba(theme::kSwatches[2]));
        // Thirteen frames, enough for the rings to reach exactly 1 and 0.
        step(200);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(tab->swatch(i)->selected(), i == 2);
            QCOMPARE(tab->swatch(i)->ring(), i == 2 ? 1.0 : 0.0);
        }
        // The ring is seen: the top of the third swatch is bright, the first's is not.
        const auto seen = [&](int i) {
            // Grabs the area from the root view and not from the swatch alone, so the picture
            // includes what lies behind it.
            QWidget* swatch = tab->swatch(i);
            return root.grab(QRect(swatch->mapTo(&root, QPoint()), swatch->size())).toImage();
        };
        const QImage third = seen(2);
        const QImage first = seen(0);
        const qreal ratio = third.devicePixelRatio();
        // The picture is in device pixels. With a ratio of 2, the logical point (16, 1) is read at
        // (32, 2).
        const QPoint top(int(16 * ratio), int(1 * ratio));
        QVERIFY(qGray(third.pixel(top)) > 200);
        QVERIFY(qGray(first.pixel(top)) < 100);
        root.dispose();
    }

    void theSwitchesChangeTheSessionFields()
    {
        makePage();
        click(general()->miniLyricToggle());
        // The mini lyric starts switched on and the tray option off, so one click on each turns
        // them the other way.
        QVERIFY(!app().miniLyric());
        click(general()->trayToggle());
        QVERIFY(app().minimizeToTray());
        // The toggles must end up showing the state's new values, which may take some turns of the
        // event loop.
        QTRY_VERIFY(!general()->miniLyricToggle()->value() && general()->trayToggle()->value());
    }

    // ---- Storage -------------------------------------------------------------

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes below 10 MiB have one decimal, those from there up to 1 GiB none, and those from 1
        // GiB on are given in GB with one decimal.
        QTest::newRow("nothing") << qint64(0) << "0.0 MB";
        QTest::newRow("five MiB") << qint64(5'242'880) << "5.0 MB";
        // The unrounded size decides the format: 9.999999 is still below ten and keeps its
        // decimal, although it rounds to 10.0.
        QTest::newRow("just under ten MiB") << qint64(10 * kMiB - 1) << "10.0 MB";
        QTest::newRow("ten MiB") << qint64(10'485'760) << "10 MB";
        // Exactly 1023.5 MiB. It rounds up to 1024 but stays in MB, because the size itself is
        // below 1 GiB.
        QTest::newRow("half rounds up") << qint64(1'073'217'536) << "1024 MB";
        QTest::newRow("one GiB") << qint64(1'073'741'824) << "1.0 GB";
        // 3,430,940,672 / 1,073,741,824 is about 3.195, shown as 3.2.
        QTest::newRow("the shipped scale") << kShippedScale << "3.2 GB";
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(settings::_mb(bytes), text);
    }

    void barShares_data()
    {
        QTest::addColumn<qint64>("api");
        QTest::addColumn<qint64>("audio");
        QTest::addColumn<qint64>("images");
        QTest::addColumn<QList<double>>("shares");
        // With nothing stored the shares must come out as plain zeros.
        QTest::newRow("empty") << qint64(0) << qint64(0) << qint64(0) << QList<double>{0, 0, 0};
        QTest::newRow("5 MiB of results is too thin to draw")
            << 5 * kMiB << qint64(0) << qint64(0) << QList<double>{0, 0, 0};
        // 7 MiB is about 0.21 % of the scale and is drawn, while the 5 MiB above are about 0.15 %
        // and are dropped. The limit lies between the two.
        QTest::newRow("7 MiB is drawn") << 7 * kMiB << qint64(0) << qint64(0)
                                        << QList<double>{7.0 * kMiB / kShippedScale, 0, 0};
        // 1 GiB and 3 GiB make 4 GiB, more than the scale of about 3.2 GiB. The shares are then
        // taken of the sum, 1/4 and 3/4, so the bar never runs over.
        QTest::newRow("over the scale fills the bar in proportion")
            << qint64(0) << kGiB << 3 * kGiB << QList<double>{0, 0.25, 0.75};
    }

    void barShares()
    {
        QFETCH(qint64, api);
        QFETCH(qint64, audio);
        QFETCH(qint64, images);
        QFETCH(QList<double>, shares);
        const std::array<double, 3> got = Storage::fractionsOf(api, audio, images, kShippedScale);
        // The shares are quotients of doubles, so they are compared with a tiny tolerance.
        for (int i = 0; i < 3; ++i) QVERIFY2(qAbs(got[size_t(i)] - shares[i]) < 1e-9, qPrintable(QString::number(i)));
    }

    void storageShowsTheCacheFolders_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("empty caches") << false;
        QTest::newRow("filled caches") << true;
    }

    void storageShowsTheCacheFolders()
    {
        QFETCH(bool, filled);
        makeApp();
        // Filled before any Storage exists, since each one measures the folders when it is made.
        if (filled) fillCaches();
        {
            // Nothing measured yet: the total reads "—". The measurement may
            // also end at once, when every cache answers without waiting.
            const Storage early(app());
            if (!early.apiBytes()) {
                QCOMPARE(early.totalText(), QStringLiteral("—"));
                QVERIFY(!early.clearButton()->isEnabled());
            }
        }
        makePage();
        measured();
        // The scale is the sum of the three cache limits and does not depend on what is stored.
        QCOMPARE(storage()->scale(), kShippedScale);
        if (filled) {
            QCOMPARE(*storage()->apiBytes(), 7 * kMiB);
            QCOMPARE(*storage()->audioBytes(), 5 * kMiB);
            QCOMPARE(*storage()->imageBytes(), 300 * kMiB);
            QCOMPARE(storage()->totalText(), QStringLiteral("312 MB"));
            QCOMPARE(storage()->legendTexts(), QStringList({"API 7.0 MB", "Audio 5.0 MB", "Images 300 MB"}));
        } else {
            QCOMPARE(storage()->totalText(), QStringLiteral("0.0 MB"));
            QCOMPARE(storage()->legendTexts(), QStringList({"API 0.0 MB", "Audio 0.0 MB", "Images 0.0 MB"}));
        }
        QCOMPARE(storage()->clearButton()->label(), QStringLiteral("Clear Cache"));
        // With nothing to clear the button stays disabled, even though the sizes are known.
        QCOMPARE(storage()->clearButton()->isEnabled(), filled);

        // The bar: the images' segment stands after the thin API one, the
        // rest is the track.
        step(700);
        // Taken after 44 frames, so that the bar's animation no longer affects the colours.
        const QImage shot = storage()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const auto pixel = [&](int x) { return QColor(shot.pixel(int(x * ratio), int(79 * ratio))); };
        // The images take 300 of 3272 MiB, about 9 % of the bar. So x = 20 falls into their
        // segment while the middle of the bar is still bare track.
        const QColor segment = filled ? theme::settings::imageSegment : theme::settings::barTrack;
        QCOMPARE(pixel(20).rgb(), segment.rgb());
        QCOMPARE(pixel(storage()->width() / 2).rgb(), theme::settings::barTrack.rgb());
    }

    void clearingAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void clearingAsksFirst()
    {
        QFETCH(bool, confirm);
        makeApp();
        fillCaches();
        // Two files outside the three cache folders, one of them right beside those folders, show
        // that the clearing does not reach too far.
        writeBytes(support() + "/cache/notes.txt", "beside the caches");
        writeBytes(support() + "/plugin-data/fixture/settings.json", "{}");
        const QMap<QString, QByteArray> kept = neighbours();
        makePage();
        // The clear button works only after the measurement has found something, so this must come
        // before the click.
        measured();
        // Must exist before the click, so that no toast is missed.
        ToastRecorder toasts;

        click(storage()->clearButton());
        common::ActionDialog* dialog = common::openActionDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->submitButton()->label(), QStringLiteral("Clear"));
        click(confirm ? dialog->submitButton() : dialog->cancelButton());
        QTRY_VERIFY(!common::openActionDialog());

        if (!confirm) {
            // Nothing is expected to happen, so there is nothing to wait for. The short pause
            // gives a clearing started by mistake time to show itself.
            QTest::qWait(50);
            QCOMPARE(*storage()->imageBytes(), 300 * kMiB);
            QCOMPARE(filesBelow(support() + "/cache/images").size(), 1);
            QVERIFY(toasts.texts.isEmpty());
            return;
        }
        // The toast names the amount that was removed, 7 + 5 + 300 MiB.
        QTRY_COMPARE(toasts.texts, QStringList{"Cleared 312 MB of cache"});
        // Measured anew after the clearing; the button is disabled again because the total is
        // zero.
        QTRY_COMPARE(storage()->totalText(), QStringLiteral("0.0 MB"));
        QVERIFY(!storage()->clearing());
        QCOMPARE(storage()->clearButton()->label(), QStringLiteral("Clear Cache"));
        QVERIFY(!storage()->clearButton()->isEnabled());
        for (const char* cache : {"api", "audio", "images"})
            QVERIFY2(filesBelow(support() + "/cache/" + cache).isEmpty(), cache);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) QCOMPARE(fileBytes(it.key()), it.value());
    }

    void aFileThatCannotGoIsLeftAndReported()
    {
        makeApp();
        fillCaches();
        QDir().mkpath(support() + "/cache/images/held");
        // Keeps the file from being deleted for as long as this object lives, which is to the end
        // of the test. Its 2 MiB come on top of the 300 MiB of images.
        const StuckFile held(support() + "/cache/images/held/open.jpg", QByteArray(2 * kMiB, 'x'));
        // Some systems allow the deletion all the same, and the case cannot be produced there.
        if (!held.stuck()) QSKIP("this file system cannot keep a file from being deleted");
        makePage();
        measured();

        // Announced before the click. Qt Test also fails the test if the warning never comes, so
        // this line checks the report as well.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^image cache clear: "));
        click(storage()->clearButton());
        QVERIFY(common::openActionDialog());
        click(common::openActionDialog()->submitButton());
        // Measured again: only the file that could not go is left.
        QTRY_COMPARE(storage()->totalText(), QStringLiteral("2.0 MB"));
        // The 300 MiB beside the held file are gone: one failure does not stop the clearing of the
        // rest, nor that of the other two caches.
        QCOMPARE(*storage()->imageBytes(), 2 * kMiB);
        QCOMPARE(filesBelow(support() + "/cache/images"), QStringList{"held/open.jpg"});
        QVERIFY(filesBelow(support() + "/cache/api").isEmpty());
        QVERIFY(filesBelow(support() + "/cache/audio").isEmpty());
    }

    void aClearingThatEndsAfterThePageLeftShowsNothing()
    {
        makeApp();
        fillCaches();
        makePage();
        measured();
        ToastRecorder toasts;
        click(storage()->clearButton());
        // Guarded pointers for the dialog and the section, because both may be deleted while the
        // test still refers to them.
        QPointer<common::ActionDialog> dialog = common::openActionDialog();
        QVERIFY(dialog);
        QPointer<Storage> section = storage();
        // The page goes while the question is open.
        window_.reset();
        // Confirms that the section is really gone; the wait after it lets anything still pending
        // run without it.
        QTRY_VERIFY(!section);
        QTest::qWait(50);
        QVERIFY(toasts.texts.isEmpty());
        // The question was never answered, so the cached image must still be there.
        QCOMPARE(filesBelow(support() + "/cache/images").size(), 1);
    }

    // ---- Shortcuts -----------------------------------------------------------

    void theShortcutListIsTheShortcutTable()
    {
        settings::rememberTab(1);
        makePage();
        auto* tab = qobject_cast<settings::ShortcutsTab*>(page_->content());
        QVERIFY(tab);
        const AppLocalizations& l = l10n::L();
        // Reduces the tab's rows to label and keys, the form in which the expected lists are built
        // below.
        const auto shown = [](const QList<settings::ShortcutsTab::Listed>& list) {
            QList<std::pair<QString, settings::Keys::KeyList>> rows;
            for (const auto& listed : list) rows.append({listed.label, listed.keys->keys()});
            return rows;
        };
        QList<std::pair<QString, settings::Keys::KeyList>> playback;
        QList<std::pair<QString, settings::Keys::KeyList>> interface;
        // The expected rows keep the order of the table within each group, so a wrong order in the
        // tab fails too.
        for (const AppShortcut& shortcut : shortcuts::appShortcuts())
            (shortcut.group == ShortcutGroup::playback ? playback : interface)
                .append({shortcut.label(l), shortcuts::keysFor(shortcut, l)});
        // Two empty lists would compare equal and prove nothing.
        QVERIFY(!playback.isEmpty() && !interface.isEmpty());
        QCOMPARE(shown(tab->playbackList()), playback);
        QCOMPARE(shown(tab->interfaceList()), interface);
        QCOMPARE(tab->mediaKeys()->keys(),
                 settings::Keys::KeyList({QStringLiteral("previous"), QStringLiteral("play"), QStringLiteral("next")}));
    }

    void keyCaps_data()
    {
        // The entries; "" stands for the absent entry of a range.
        QTest::addColumn<QStringList>("keys");
        // True when the entries are names of icons and not texts to be written on the caps.
        QTest::addColumn<bool>("icons");
        // Per entry: "square" cap, "wide" cap, or "range" (the word, no cap).
        QTest::addColumn<QStringList>("shapes");
        QTest::newRow("a range") << QStringList{"Ctrl", "1", "", "4"} << false
                                 << QStringList{"wide", "square", "range", "square"};
        QTest::newRow("one wide cap") << QStringList{"Space"} << false << QStringList{"wide"};
        // The letter e and a combining accent are two code points but one visible character, so
        // the cap must be square. Counting code units would make it wide.
        QTest::newRow("one character of two code points")
            << QStringList{"Alt", QStringLiteral("e\u0301")} << false << QStringList{"wide", "square"};
        QTest::newRow("icons") << QStringList{"previous", "play", "next"} << true
                               << QStringList{"square", "square", "square"};
    }

    void keyCaps()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, icons);
        QFETCH(QStringList, shapes);
        settings::Keys::KeyList list;
        // The absent entry is passed on as an empty optional, which Keys shows as the word between
        // the two ends of a range.
        for (const QString& key : keys) list << (key.isEmpty() ? std::nullopt : std::optional<QString>(key));
        QWidget window;
        QPalette palette = window.palette();
        // Gives the window a known background, with which the pixel under the range word is
        // compared below.
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // Keys takes a function of the localizations and not a fixed list. This one ignores its
        // argument, so the result does not depend on the language.
        auto* caps = new settings::Keys([list](const AppLocalizations&) { return list; }, icons, &window);
        caps->resize(caps->sizeHint());
        window.resize(caps->width() + 10, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<QRectF> rects = caps->capRects();
        QCOMPARE(rects.size(), shapes.size());
        const QImage shot = window.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        for (int i = 0; i < rects.size(); ++i) {
            const QRectF& cap = rects[i];
            QCOMPARE(cap.height(), 26.0);
            // The distance is the same between caps and around the range word.
            if (i > 0) QCOMPARE(cap.left() - rects[i - 1].right(), 6.0);
            if (shapes[i] == QLatin1String("square")) QCOMPARE(cap.width(), 26.0);
            if (shapes[i] == QLatin1String("wide")) QVERIFY(cap.width() > 26);
            // A cap is filled just inside its left edge; the range word is not.
            const QPoint inside(int((cap.left() + 3) * ratio), int((caps->y() + 13) * ratio));
            const QColor seen(shot.pixel(inside));
            const QColor expected =
                shapes[i] == QLatin1String("range") ? QColor::fromRgba(theme::P.bg) : theme::settings::capFill;
            QVERIFY2(qAbs(seen.red() - expected.red()) < 12 && qAbs(seen.green() - expected.green()) < 12,
                     qPrintable(QString::number(i)));
        }
    }

    // ---- About ---------------------------------------------------------------

    void aboutButtonsReachTheUpdateCheckAndThePlatform()
    {
        makeApp();
        QList<bool> checks;
        // Ownership passes to the program-wide updater, while the list of checks stays here to be
        // read.
        telemetry::Updater::instance().setComponent(std::make_unique<RecordingUpdater>(checks));
        RecordingOpener opener;
        // Kept so that it can be put back at the end; the recording opener lives only as long as
        // this test.
        platform::ExternalOpener* previous = platform::externalOpener();
        platform::setExternalOpener(&opener);
        const QString logs = app_->home.path() + "/logs";
        // The log is opened before the page is built, so that the card finds a folder to offer.
        AppLog::init(logs);
        settings::rememberTab(4);
        makePage();
        auto* tab = qobject_cast<settings::AboutTab*>(page_->content());
        QVERIFY(tab);
        settings::About* card = tab->card();
        QCOMPARE(card->width(), 512);

        click(card->checkButton());
        click(card->logsButton());
        click(card->sourceButton());
        // One check, and not a background one, because the user asked for it.
        QCOMPARE(checks, QList<bool>{false});
        QCOMPARE(opener.folders, QStringList{QDir(logs).absolutePath()});
        QCOMPARE(opener.addresses, QList<QUrl>{telemetry::projectPage(telemetry::updateSettings())});
        QVERIFY(opener.addresses.first().isValid());

        // Without a log there is no folder to open.
        AppLog::close();
        page_->_selectNav(0);
        page_->_selectNav(4);
        // The old card went with its tab, so the pointer has to be fetched again.
        card = qobject_cast<settings::AboutTab*>(page_->content())->card();
        QVERIFY(!card->logsButton()->isEnabled());
        click(card->logsButton());
        // Still the one folder from before: the click on the disabled button opened nothing.
        QCOMPARE(opener.folders.size(), 1);

        // Both program-wide hooks are undone while the opener and the list they refer to still
        // exist.
        platform::setExternalOpener(previous);
        telemetry::Updater::instance().setComponent(nullptr);
    }

    void aboutSwitchesAreSavedAtOnce()
    {
        makeApp();
        settings::rememberTab(4);
        makePage();
        settings::About* card = qobject_cast<settings::AboutTab*>(page_->content())->card();
        telemetry::Analytics& analytics = telemetry::Analytics::instance();
        telemetry::Updater& updater = telemetry::Updater::instance();
        // Both switches are on by default, so each click below turns one off.
        QVERIFY(analytics.enabled() && updater.autoCheck());

        click(card->analyticsToggle());
        click(card->autoCheckToggle());
        QVERIFY(!analytics.enabled());
        QVERIFY(!updater.autoCheck());
        QVERIFY(!card->analyticsToggle()->value());
        QVERIFY(!card->autoCheckToggle()->value());
        // The fallback is true, so a missing file or entry fails the check and cannot pass for a
        // saved "off".
        QCOMPARE(files::readJson(telemetry::Analytics::filePath()).value("enabled", true), false);
        QCOMPARE(files::readJson(telemetry::Updater::filePath()).value("autoCheck", true), false);

        // Changes made elsewhere show on the card.
        QTest::qWait(0);
        // Waits for the change to be carried through before the card is looked at.
        waitTask(analytics.setEnabled(true));
        waitTask(updater.setAutoCheck(true));
        QVERIFY(card->analyticsToggle()->value());
        QVERIFY(card->autoCheckToggle()->value());
    }
};

// Supplies main() with a GUI application. The class with Q_OBJECT is declared in a .cpp file, so
// its generated moc code has to be included after it.
QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
