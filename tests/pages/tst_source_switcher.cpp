/*
 * Runs the source switcher panel inside a real, exposed window and checks its placement, rows,
 * ways of closing and reaction to state changes. The UI tests first call make() to build the app
 * state, window and shell, then open() to click the rail's button and get the panel. Motion runs
 * on a manual clock that init() installs, so animations advance only when step() moves it. The
 * last two data-driven tests need no window: they call missingServer() and letterOf() directly.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "pages/plugins/music_sources.h"
#include "pages/settings/settings_tab.h"
#include "pages/source_switcher/source_switcher.h"
#include "pages/theme_source_tokens.h"
#include "plugin/plugin_manifest.h"
#include "shell/rail.h"
#include "shell/shell.h"
#include "support/app_state_test_access.h"
#include "support/toast_recorder.h"
#include "support/view_fixture.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/theme.h"

using source_switcher::Panel;

namespace {

// Compares channel by channel and ignores alpha. The bound is inclusive: with the default of 4, a
// red of 30 against 34 passes and 30 against 35 does not.
bool near(QRgb a, QColor b, int tolerance = 4)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance &&
           qAbs(qBlue(a) - b.blue()) <= tolerance;
}

}  // namespace

// The switcher opened from the rail's source button of a whole shell, over
// the view fixture's state; clicks and keys go through the window.
class TestSourceSwitcher : public QObject {
    Q_OBJECT

private:
    // Declared first, so it outlives the app and window that run on it.
    motion::ManualClock clock_;
    std::unique_ptr<FixtureApp> app_;
    std::unique_ptr<QWidget> window_;
    // Belongs to the window as its child and is not deleted here; it is valid from make() until
    // cleanup() resets the window.
    Shell* shell_ = nullptr;

    // Usable only after make(): the first dereference is the unique_ptr, the second the fixture's
    // own operator.
    AppState& app() { return **app_; }

    void make(FixtureAccount account = FixtureAccount::signedIn)
    {
        app_ = std::make_unique<FixtureApp>(AppStateOptions{}, account);
        window_ = std::make_unique<QWidget>();
        window_->resize(1280, 900);
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(theme::P.bg));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        shell_ = new Shell(app(), window_.get());
        shell_->setGeometry(window_->rect());
        window_->show();
        // click() sends its events to the window's native handle, so the window has to be on
        // screen before a test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    // Advances in whole 16 ms ticks and so rounds up: step(200) makes 13 ticks, 208 ms, and
    // step(100) makes 7, 112 ms. Events are processed once, after the last tick.
    void step(int ms)
    {
        for (int done = 0; done < ms; done += 16) clock_.advance(16);
        QCoreApplication::processEvents();
    }

    QWidget* avatar() { return shell_->rail()->avatar(); }

    // Goes through the window at the target's centre, so whatever lies on top at that point gets
    // the press, as it would for a user.
    void click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window_->windowHandle(), button, {}, target->mapTo(window_.get(), target->rect().center()));
    }

    Panel* open()
    {
        click(avatar());
        step(200);
        return source_switcher::openPanel();
    }

    // Null when no row has the id. Look a row up again after a state change instead of keeping the
    // pointer.
    source_switcher::SourceRow* row(Panel* panel, const QString& id)
    {
        for (source_switcher::SourceRow* row : panel->rows())
            if (row->id() == id) return row;
        return nullptr;
    }

private slots:
    void init()
    {
        // The tests compare English texts, so the language must not depend on the machine.
        l10n::setL(l10n::l10nForTag(QStringLiteral("en")));
        motion::setClock(&clock_);
    }

    void cleanup()
    {
        // The window goes before the app because its shell was built on that state, and the clock
        // is detached only once both are gone. The remembered tab outlives a test, so it is put
        // back for the next one.
        window_.reset();
        app_.reset();
        motion::setClock(nullptr);
        settings::rememberTab(0);
    }

    void opensBesideTheSourceButton()
    {
        make();
        Panel* panel = open();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->hasFocus());
        // Beside the button's 40 px face, centred in the 72 px rail 24 px
        // above the window's bottom: 12 px right of it, level with its bottom.
        const QRectF box = panel->box();
        // The face starts at (72 - 40) / 2 = 16 and ends at 56, which puts the panel's left edge
        // at 68.
        QCOMPARE(box.left(), 56.0 + 12);
        QCOMPARE(box.bottom(), double(window_->height() - 24));
        QCOMPARE(box.width(), 300.0);
        // "local" first, then the fixture's source, which is the current one.
        QCOMPARE(panel->rows().size(), 2);
        QCOMPARE(panel->rows()[0]->id(), QStringLiteral("local"));
        QCOMPARE(panel->rows()[0]->name(), QStringLiteral("Local Music"));
        QCOMPARE(panel->rows()[1]->id(), app_->fixture.sourceId());
        QVERIFY(!panel->rows()[0]->selected());
        QVERIFY(panel->rows()[1]->selected());
        QCOMPARE(panel->rows()[0]->line(), QStringLiteral("No folders added"));
        QVERIFY(panel->rows()[1]->line().startsWith(QStringLiteral("Signed in as ")));
        QVERIFY(!panel->rows()[1]->lineColor());
        // What a person sees: the panel's fill in its box.
        const QImage shot = window_->grab().toImage();
        QVERIFY(near(shot.pixel(box.toRect().topRight() + QPoint(-20, 20)), theme::source_switcher::panelFill));
    }

    void choosingASourceSwitchesAndSaysSo()
    {
        make();
        ToastRecorder toasts;
        Panel* panel = open();
        click(row(panel, QStringLiteral("local")));
        QCOMPARE(app().sourceId(), QStringLiteral("local"));
        QCOMPARE(toasts.texts, QStringList{QStringLiteral("Switched to \"Local Music\"")});
        QVERIFY(!source_switcher::openPanel());
        // No step() comes between the click and these checks, so the panel must leave the overlay
        // without waiting for motion time.
        QVERIFY(OverlayHost::of(window_.get())->entry(OverlayHost::Kind::switcher) == nullptr);
    }

    void choosingTheCurrentSourceOnlyCloses()
    {
        make();
        ToastRecorder toasts;
        Panel* panel = open();
        click(row(panel, app_->fixture.sourceId()));
        QCOMPARE(app().sourceId(), app_->fixture.sourceId());
        QVERIFY(toasts.texts.isEmpty());
        QVERIFY(!source_switcher::openPanel());
    }

    void managePluginsOpensThePluginsTab()
    {
        make();
        Panel* panel = open();
        click(panel->linkRow());
        QCOMPARE(app().path(), QStringLiteral("/settings"));
        QCOMPARE(settings::rememberedTab(), settings::kPluginsTab);
        QVERIFY(!source_switcher::openPanel());
    }

    void closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("press outside") << "press";
        QTest::newRow("secondary press outside") << "secondary";
    }

    void closes()
    {
        QFETCH(QString, how);
        make();
        const QString path = app().path();
        Panel* panel = open();
        QVERIFY(panel);
        // Worked out while the panel is open, since the point is still sampled after it has
        // closed.
        const QPoint inside = panel->box().toRect().topRight() + QPoint(-20, 20);
        // The panel spans x from 68 to 368, so a press at x = 800 falls outside it.
        if (how == QLatin1String("escape"))
            QTest::keyClick(panel, Qt::Key_Escape);
        else
            QTest::mouseClick(window_->windowHandle(), how == QLatin1String("press") ? Qt::LeftButton : Qt::RightButton,
                              {}, QPoint(800, 400));
        QVERIFY(!source_switcher::openPanel());
        QTRY_VERIFY(OverlayHost::of(window_.get())->isHidden());
        // The press closed it and did nothing else.
        QCOMPARE(app().path(), path);
        // On a busy machine the page beneath may still be on its placeholder,
        // whose fill is close to the panel's: its change to the data moves on
        // with the test's clock.
        const auto panelDrawn = [&] {
            // The manual clock stands still by itself; each retry of the check below has to move
            // it or a closing animation would never end.
            step(100);
            return near(window_->grab().toImage().pixel(inside), theme::source_switcher::panelFill, 1);
        };
        QTRY_VERIFY(!panelDrawn());
    }

    void openingTwiceLeavesOnePanel()
    {
        make();
        open();
        // A QPointer turns null when its panel is deleted, which lets the test watch the first one
        // go.
        QPointer<Panel> first = source_switcher::openPanel();
        // Called directly, because a click outside the open panel would close it.
        source_switcher::showSourceSwitcher(avatar(), app());
        QPointer<Panel> second = source_switcher::openPanel();
        QVERIFY(second && second != first);
        QTRY_VERIFY(!first);
        QCOMPARE(window_->findChildren<Panel*>().size(), 1);
        // A secondary click on the source button opens it as well.
        second->close();
        QVERIFY(!source_switcher::openPanel());
        click(avatar(), Qt::RightButton);
        QVERIFY(source_switcher::openPanel());
    }

    void followsTheState()
    {
        make(FixtureAccount::signedOut);
        Panel* panel = open();
        source_switcher::SourceRow* fixture = row(panel, app_->fixture.sourceId());
        QVERIFY(fixture);
        const QString signedOut = fixture->line();
        // A sign-in while open changes the line at once.
        AppStateTestAccess state(app());
        state.accounts.insert(app_->fixture.sourceId(), Account{QStringLiteral("u1"), QStringLiteral("Mira"), {}});
        // The account was written straight into the state, so listeners have to be told by hand.
        app().notifyListeners(StateArea::accounts);
        QCoreApplication::processEvents();
        QCOMPARE(row(panel, app_->fixture.sourceId())->line(), QStringLiteral("Signed in as Mira"));
        QVERIFY(signedOut != QStringLiteral("Signed in as Mira"));
    }

    void missingServer_data()
    {
        QTest::addColumn<QStringList>("network");
        QTest::addColumn<QString>("filled");
        QTest::addColumn<QString>("missing");
        QTest::newRow("empty server setting") << QStringList{QStringLiteral("{setting:server}")} << ""
                                              << "server";
        QTest::newRow("server filled in") << QStringList{QStringLiteral("{setting:server}")} << "server"
                                          << "";
        QTest::newRow("plain hosts only") << QStringList{QStringLiteral("api.example.org")} << ""
                                          << "";
        QTest::newRow("reference with blanks") << QStringList{QStringLiteral(" {setting:server} ")} << ""
                                               << "";
        QTest::newRow("undeclared setting, then a declared one")
            << QStringList{QStringLiteral("{setting:other}"), QStringLiteral("{setting:server}")} << ""
            << "server";
    }

    void missingServer()
    {
        QFETCH(QStringList, network);
        QFETCH(QString, filled);
        QFETCH(QString, missing);
        plugin::PluginManifest manifest;
        manifest.network = network;
        Setting server;
        server.key = QStringLiteral("server");
        server.label = QStringLiteral("Server address");
        manifest.info.settings = {server};
        // Only the key named by the row has a value; with "server" filled in nothing is missing,
        // and the result compares as an empty key.
        const auto value = [&](const QString& key) { return key == filled ? QStringLiteral("https://x") : QString(); };
        const std::optional<Setting> found = plugin_ui::missingServer(manifest, value);
        QCOMPARE(found ? found->key : QString(), missing);
    }

    void letterOfAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("plain") << "fixture"
                               << "F";
        QTest::newRow("blanks only") << "   "
                                     << "P";
        QTest::newRow("CJK") << QStringLiteral(" 夏の音") << QStringLiteral("夏");
        // The emoji takes two UTF-16 units, so taking just the first QChar would split it.
        QTest::newRow("emoji") << QStringLiteral("🎵 Tunes") << QStringLiteral("🎵");
    }

    void letterOfAName()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(letterOf(name), letter);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSourceSwitcher)
#include "tst_source_switcher.moc"
