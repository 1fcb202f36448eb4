#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "shell/shortcuts.h"
#include "state/app_state.h"
#include "support/view_fixture.h"
#include "ui/overlay_host.h"

namespace {

// The parts of the state the shortcuts change, in one comparable line.
QString probe(const AppState& app)
{
    return QStringLiteral("vol=%1 muted=%2 shuffle=%3 repeat=%4 np=%5 focus=%6 route=%7")
        .arg(app.volume(), 0, 'f', 2)
        .arg(app.muted())
        .arg(app.shuffle())
        .arg(app.repeat())
        .arg(app.nowPlayingOpen())
        .arg(app.searchFocus().value())
        .arg(app.backStack().isEmpty() ? QString() : app.backStack().last());
}

}  // namespace

class TestAppShortcuts : public QObject {
    Q_OBJECT

private slots:
    void tableRowsAndCaps()
    {
        const auto& table = shortcuts::appShortcuts();
        QCOMPARE(table.size(), 18);
        QCOMPARE(table.first().id, QStringLiteral("playPause"));
        QCOMPARE(table.last().id, QStringLiteral("switchTab"));
        QCOMPARE(toString(ShortcutGroup::ui), QStringLiteral("ShortcutGroup.ui"));
        const AppLocalizations& en = AppLocalizations::of();
        QList<std::optional<QString>> mute;
        for (const AppShortcut& s : table)
            if (s.id == QStringLiteral("mute")) mute = shortcuts::keysFor(s, en);
        QCOMPARE(mute,
                 (QList<std::optional<QString>>{QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("↓")}));
        const auto tabs = shortcuts::keysFor(table.last(), en);
        QCOMPARE(tabs.size(), 4);
        QVERIFY(!tabs[2].has_value());
    }

    void keysRunTheirOperation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("npOpenBefore");
        QTest::addColumn<QString>("expect");  // a piece of the probe after the key
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("volumeUp") << int(Qt::Key_Up) << ctrl << false << "vol=0.90";
        QTest::newRow("volumeDown") << int(Qt::Key_Down) << ctrl << false << "vol=0.70";
        QTest::newRow("mute, not volume")
            << int(Qt::Key_Down) << (ctrl | Qt::AltModifier) << false << "vol=0.80 muted=true";
        QTest::newRow("shuffle") << int(Qt::Key_S) << ctrl << false << "shuffle=true";
        QTest::newRow("repeat") << int(Qt::Key_R) << ctrl << false << "repeat=true";
        QTest::newRow("nowPlaying opens") << int(Qt::Key_P) << ctrl << false << "np=true";
        QTest::newRow("nowPlaying closes") << int(Qt::Key_P) << ctrl << true << "np=false";
        QTest::newRow("dismiss") << int(Qt::Key_Escape) << 0 << true << "np=false";
        QTest::newRow("search") << int(Qt::Key_F) << ctrl << true << "np=false focus=1";
        QTest::newRow("settings") << int(Qt::Key_Comma) << ctrl << true << "np=false focus=0 route=/settings";
        QTest::newRow("back") << int(Qt::Key_BracketLeft) << ctrl << false << "route=/home";
        QTest::newRow("tab 3") << int(Qt::Key_3) << ctrl << true << "np=false focus=0 route=/library";
    }

    void keysRunTheirOperation()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, npOpenBefore);
        QFETCH(QString, expect);
        FixtureApp app;
        app->volumeBy(0.8 - app->volume());
        app->go(QStringLiteral("/home"));
        app->go(QStringLiteral("/search"));
        if (npOpenBefore) app->openNowPlaying();
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutHandler handler(*app);
        handler.attach();
        QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        QVERIFY2(probe(*app).contains(expect), qPrintable(probe(*app)));
    }

    void typingLeavesKeysToTheField()
    {
        FixtureApp app;
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        ShortcutHandler handler(*app);
        handler.attach();
        const QString before = probe(*app);
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QCOMPARE(probe(*app), before);
        QCOMPARE(field->text(), QStringLiteral(" "));
        QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(app->searchFocus().value(), 1);
    }

    void repeatOnlyWhereAllowed()
    {
        FixtureApp app;
        app->volumeBy(0.5 - app->volume());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutHandler handler(*app);
        handler.attach();
        // A held key: one press, then presses marked as repeats.
        const auto hold = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
            for (bool repeat : {false, true, true}) {
                QKeyEvent press(QEvent::KeyPress, key, mods, QString(), repeat);
                QCoreApplication::sendEvent(window.windowHandle(), &press);
            }
        };
        hold(Qt::Key_Up, Qt::ControlModifier);
        QVERIFY(qAbs(app->volume() - 0.8) < 1e-9);
        hold(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(app->shuffle());  // toggled once, not three times
    }
    void escapeClosesAnOpenMenuFirst()
    {
        FixtureApp app;
        app->openNowPlaying();
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutHandler handler(*app);
        handler.attach();
        OverlayHost* host = OverlayHost::of(&window);
        auto* menu = new QWidget;
        menu->resize(80, 60);
        host->showEntry(OverlayHost::Kind::menu, menu);
        QTRY_VERIFY(host->entry(OverlayHost::Kind::menu));
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!host->entry(OverlayHost::Kind::menu));
        QVERIFY(app->nowPlayingOpen());
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QVERIFY(!app->nowPlayingOpen());
    }
};

QTEST_MAIN(TestAppShortcuts)
#include "tst_app_shortcuts.moc"
