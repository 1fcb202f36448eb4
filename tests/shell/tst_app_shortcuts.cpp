/*
 * Drives the shortcut handler with key events sent to a real window and judges the result by the
 * state. Keys builds the state, the window and the handler; show() must come before press() or
 * hold(), because it attaches the handler. probe() then turns the state into one line, and a test
 * looks for a piece of that line or compares it whole. The data tables hold the key, its
 * modifiers, the setup words and the expected piece.
 */
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "shell/shortcuts.h"
#include "state/app_shortcuts.h"
#include "state/app_state.h"
#include "support/engine_double.h"
#include "support/fixture_texts.h"
#include "support/view_fixture.h"
#include "ui/input_box.h"
#include "ui/overlay_host.h"

// The shortcut table through real key events sent to a window: which
// operation each row runs, the rows a text field keeps, key repeat, and
// Escape reaching an open menu first.

namespace {

QString yes(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// The parts of the state the shortcuts change, in one comparable line.
QString probe(const AppState& app)
{
    // The tests search this line for pieces such as "route=/home ", where the space after the path
    // keeps a longer path from matching. Volume is printed with two decimals and position with
    // none, so small floating point errors do not show. The arg() calls must stay in the order of
    // the numbers, since each fills the lowest marker left.
    return QStringLiteral(
               "vol=%1 muted=%2 shuffle=%3 repeat=%4 np=%5 focus=%6 route=%7 track=%8 playing=%9 "
               "pos=%10 liked=%11")
        .arg(app.volume(), 0, 'f', 2)
        .arg(yes(app.muted()))
        .arg(yes(app.shuffle()))
        .arg(yes(app.repeat()))
        .arg(yes(app.nowPlayingOpen()))
        .arg(app.searchFocus().value())
        .arg(app.path())
        .arg(app.track().track ? app.track().track->id : QString())
        .arg(yes(app.playing()))
        .arg(app.position(), 0, 'f', 0)
        .arg(yes(app.isLiked()));
}

// The fixture's state with an engine that plays nothing: volume 0.8, three
// tracks queued and paused on the second (22 s long, liked), 10 s in, repeat on,
// on /search after /home. The setup words: "local" (the local source is chosen),
// "back" (went back once), "np" (now playing open), "start" (at 0 s).
struct Keys {
    // options() runs while app is being initialised and uses engines, which works only because
    // engines is declared earlier.
    explicit Keys(const QStringList& setup = {}) : app(options())
    {
        if (setup.contains(QStringLiteral("local"))) app->setSource(QStringLiteral("local"));
        // volumeBy() takes a change, so the difference to 0.8 gives the same start whatever the
        // volume was.
        app->volumeBy(0.8 - app->volume());
        // The final 1 is the zero-based place in the queue to start from, hence the second track.
        app->playList(app.fixture.entries(
                          {view_fixture::kLrcTrack, view_fixture::kWordTimedTrack, view_fixture::kSameStampTrack}),
                      {}, {}, false, 1);
        app->pause();
        app->setPosition(10);
        // Two visits leave /home behind /search in the history, which the back row needs. The
        // "back" word then steps to /home, so the forward row has /search to return to.
        app->go(QStringLiteral("/home"));
        app->go(QStringLiteral("/search"));
        if (setup.contains(QStringLiteral("back"))) app->back();
        if (setup.contains(QStringLiteral("np"))) app->openNowPlaying();
        // At 0 s the prev shortcut changes the track; at the usual 10 s it only restarts it.
        if (setup.contains(QStringLiteral("start"))) app->setPosition(0);
        window.resize(300, 200);
    }

    AppStateOptions options()
    {
        AppStateOptions o;
        o.makeEngine = engines.factory();
        return o;
    }

    // Returns false when the window is not exposed in time, and the handler then stays detached,
    // so callers must check the result before sending keys.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) return false;
        handler.attach();
        return true;
    }

    // The click goes to the native window, not to a widget, so it takes the route of a typed key
    // through focus and event filters.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(window.windowHandle(), key, mods); }

    // A held key: one press, then presses marked as repeats.
    void hold(Qt::Key key, Qt::KeyboardModifiers mods, int repeats)
    {
        // With repeats at 2 this sends three presses: i = 0 is the real one, 1 and 2 carry the
        // auto-repeat flag. A single release follows after the loop.
        for (int i = 0; i <= repeats; ++i) {
            QKeyEvent event(QEvent::KeyPress, key, mods, QString(), i > 0);
            QCoreApplication::sendEvent(window.windowHandle(), &event);
        }
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QCoreApplication::sendEvent(window.windowHandle(), &release);
    }

    // The order of these members matters. app is built with the factory from engines, and handler
    // takes the state held by app. Destruction runs the other way, so handler goes first and
    // engines last.
    EngineSlot engines;
    FixtureApp app;
    QWidget window;
    ShortcutHandler handler{*app};
};

const QString kSecond = view_fixture::kWordTimedTrack;

}  // namespace

class TestAppShortcuts : public QObject {
    Q_OBJECT

private slots:
    void tableRowsAndCaps()
    {
        const auto& table = shortcuts::appShortcuts();
        QStringList ids;
        for (const AppShortcut& s : table) ids << s.id;
        // The order is checked as well as the names, because the tests pick rows by index: 0 is
        // playPause, 3 seekForward, 7 mute, 12 dismiss, 13 search and 17 switchTab.
        QCOMPARE(ids, (QStringList{"playPause", "next", "prev", "seekForward", "seekBackward", "volumeUp", "volumeDown",
                                   "mute", "shuffle", "repeat", "likeCurrent", "nowPlaying", "dismiss", "search",
                                   "back", "forward", "settings", "switchTab"}));
        QCOMPARE(toString(ShortcutGroup::ui), QStringLiteral("ShortcutGroup.ui"));
        QCOMPARE(toString(ShortcutGroup::playback), QStringLiteral("ShortcutGroup.playback"));
        const AppLocalizations& en = AppLocalizations::of();
        const auto caps = [&](int row) { return shortcuts::keysFor(table[row], en); };
        using Caps = QList<std::optional<QString>>;
        QCOMPARE(caps(7), (Caps{QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("↓")}));
        QCOMPARE(caps(3), (Caps{QStringLiteral("Shift"), QStringLiteral("→")}));
        QCOMPARE(caps(0), (Caps{en.shortcutSpaceKey()}));
        QCOMPARE(caps(12), (Caps{QStringLiteral("Esc")}));
        // The row covers several digits, so its caps give the first and the last, with an empty
        // optional between them where the range is.
        QCOMPARE(caps(17), (Caps{QStringLiteral("Ctrl"), QStringLiteral("1"), std::nullopt, QStringLiteral("4")}));
        QCOMPARE(table[13].label(en), en.navSearch());
        // Only dismiss and search act while typing; only seeking and volume repeat.
        QStringList typing, repeat;
        for (const AppShortcut& s : table) {
            if (s.allowWhileTyping) typing << s.id;
            if (s.allowRepeat) repeat << s.id;
        }
        QCOMPARE(typing, (QStringList{"dismiss", "search"}));
        QCOMPARE(repeat, (QStringList{"seekForward", "seekBackward", "volumeUp", "volumeDown"}));
    }

    void keysRunTheirOperation_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("expect");  // a piece of the probe after the key
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const QStringList none;
        const QStringList np{"np"};
        // Key and modifiers travel as plain ints to fit the columns, and the test casts them back.
        const auto row = [](const char* name, Qt::Key key, int mods, const QStringList& setup, const QString& expect) {
            QTest::newRow(name) << int(key) << mods << setup << expect;
        };
        row("playPause", Qt::Key_Space, 0, none, "playing=true");
        row("next", Qt::Key_Right, ctrl, QStringList{"start"}, "track=" + view_fixture::kSameStampTrack);
        row("prev", Qt::Key_Left, ctrl, QStringList{"start"}, "track=" + view_fixture::kLrcTrack);
        // Same key as the row above but 10 s into the track: the track stays the second one and
        // the position falls to 0.
        row("prev restarts a track well under way", Qt::Key_Left, ctrl, none,
            QStringLiteral("track=%1 playing=false pos=0").arg(kSecond));
        // One seek is 5 s: 10 + 5 gives 15, and the next row 10 - 5 gives 5.
        row("seekForward", Qt::Key_Right, shift, none, "pos=15");
        row("seekBackward", Qt::Key_Left, shift, none, "pos=5");
        // One volume step is 0.10, so 0.80 becomes 0.90 here and 0.70 in the next row.
        row("volumeUp", Qt::Key_Up, ctrl, none, "vol=0.90");
        row("volumeDown", Qt::Key_Down, ctrl, none, "vol=0.70");
        // The volumeDown row uses the same arrow with Ctrl alone. The volume staying at 0.80 shows
        // that the extra Alt picked mute and did not run both.
        row("mute, not volume", Qt::Key_Down, ctrl | alt, none, "vol=0.80 muted=true");
        row("shuffle", Qt::Key_S, ctrl, none, "shuffle=true");
        row("repeat", Qt::Key_R, ctrl, none, "repeat=false");
        row("likeCurrent", Qt::Key_L, ctrl, none, "liked=false");
        row("nowPlaying opens", Qt::Key_P, ctrl, none, "np=true");
        row("nowPlaying closes", Qt::Key_P, ctrl, np, "np=false");
        row("dismiss", Qt::Key_Escape, 0, np, "np=false");
        // searchFocus() holds a counter that starts at 0 here, so 1 means one request to focus the
        // search field. Now playing closes too.
        row("search", Qt::Key_F, ctrl, np, "np=false focus=1");
        row("back", Qt::Key_BracketLeft, ctrl, none, "route=/home ");
        row("forward", Qt::Key_BracketRight, ctrl, QStringList{"back"}, "route=/search ");
        row("settings", Qt::Key_Comma, ctrl, np, "np=false focus=0 route=/settings ");
        row("tab 1", Qt::Key_1, ctrl, np, "np=false focus=0 route=/home ");
        row("tab 2", Qt::Key_2, ctrl, np, "np=false focus=0 route=/discover ");
        row("tab 3", Qt::Key_3, ctrl, np, "np=false focus=0 route=/library/albums ");
        // The tab leads to /search but asks for no focus, so the counter stays at 0, unlike with
        // the search shortcut.
        row("tab 4", Qt::Key_4, ctrl, np, "np=false focus=0 route=/search ");
        row("local source: tab 1 is the library", Qt::Key_1, ctrl, QStringList{"local", "np"},
            "np=false focus=0 route=/library/albums ");
        // Now playing was opened by the setup and is still open, which shows that the key did not
        // even close it, as a working tab key does.
        row("local source: tab 3 does nothing", Qt::Key_3, ctrl, QStringList{"local", "np"},
            "np=true focus=0 route=/search ");
        row("local source: tab 4 does nothing", Qt::Key_4, ctrl, QStringList{"local"},
            "np=false focus=0 route=/search ");
        // Modifiers must be exactly as the row asks.
        row("Ctrl+Shift+S is no shortcut", Qt::Key_S, ctrl | shift, none, "shuffle=false");
        row("Ctrl+Space is no shortcut", Qt::Key_Space, ctrl, none, "playing=false");
        // Right with Ctrl alone skips and with Shift alone seeks. With both held neither row
        // matches, so track and position stay as set up.
        row("Shift+Ctrl+Right neither seeks nor skips", Qt::Key_Right, ctrl | shift, none,
            QStringLiteral("track=%1 playing=false pos=10").arg(kSecond));
    }

    void keysRunTheirOperation()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QStringList, setup);
        QFETCH(QString, expect);
        Keys k(setup);
        QVERIFY(k.show());
        k.press(Qt::Key(key), Qt::KeyboardModifiers(mods));
        // Only the named piece is compared; on failure the whole probe is printed, which shows
        // what else the key changed.
        QVERIFY2(probe(*k.app).contains(expect), qPrintable(probe(*k.app)));
    }

    // Every row's keys typed into an InputBox: only dismiss and search act;
    // the field gets the others.
    void typingLeavesKeysToTheField_data()
    {
        QTest::addColumn<int>("row");
        const auto& table = shortcuts::appShortcuts();
        // One test row for each shortcut that is barred while typing: 18 in the table less dismiss
        // and search makes 16.
        for (int i = 0; i < table.size(); ++i)
            if (!table[i].allowWhileTyping) QTest::newRow(qPrintable(table[i].id)) << i;
    }

    void typingLeavesKeysToTheField()
    {
        QFETCH(int, row);
        Keys k;
        InputBox::Options options;
        auto* box = new InputBox(options, &k.window);
        box->setGeometry(10, 10, 200, 40);
        box->setText(QStringLiteral("ab"));
        QVERIFY(k.show());
        // Focus is asked for after the window is shown and then waited for, since a window that is
        // not yet active cannot give it. Without focus in the field the keys would run as
        // shortcuts.
        box->editor()->setFocus();
        QTRY_VERIFY(box->editor()->hasFocus());
        QVERIFY(shortcuts::_typing());
        const QString before = probe(*k.app);
        // A shortcut may have several key combinations; they are pressed one after another in the
        // same field, with the modifiers rebuilt from the activator's flags.
        for (const KeyActivator& a : shortcuts::appShortcuts()[row].activators) {
            Qt::KeyboardModifiers mods;
            mods.setFlag(Qt::ControlModifier, a.ctrl);
            mods.setFlag(Qt::ShiftModifier, a.shift);
            mods.setFlag(Qt::AltModifier, a.alt);
            k.press(a.key, mods);
        }
        // The whole line is compared, so a key that runs any other operation seen by the probe
        // fails as well.
        QCOMPARE(probe(*k.app), before);
        if (row == 0) QCOMPARE(box->text(), QStringLiteral("ab "));  // Space typed a space
    }

    void typingStillDismissesAndSearches()
    {
        Keys k(QStringList{"np"});
        InputBox::Options options;
        auto* box = new InputBox(options, &k.window);
        box->setGeometry(10, 10, 200, 40);
        QVERIFY(k.show());
        box->editor()->setFocus();
        QTRY_VERIFY(box->editor()->hasFocus());
        // The field keeps the focus throughout, so Escape and Ctrl+F both have to get past it.
        k.press(Qt::Key_Escape);
        QVERIFY(!k.app->nowPlayingOpen());
        k.press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(k.app->searchFocus().value(), 1);
        // A read-only field is not typed into.
        box->editor()->setReadOnly(true);
        QVERIFY(!shortcuts::_typing());
        k.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(k.app->shuffle());
    }

    void repeatOnlyWhereAllowed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("expect");  // after one press and two repeats
        // Three steps from 0.80 would reach 1.10, and the volume stops at 1.00. Going down, three
        // steps give exactly 0.50.
        QTest::newRow("volume up repeats") << int(Qt::Key_Up) << int(Qt::ControlModifier) << QStringLiteral("vol=1.00");
        QTest::newRow("volume down repeats")
            << int(Qt::Key_Down) << int(Qt::ControlModifier) << QStringLiteral("vol=0.50");
        // Three seeks of 5 s from 0 give 15.
        QTest::newRow("seek repeats") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << QStringLiteral("pos=15");
        QTest::newRow("space toggles once") << int(Qt::Key_Space) << 0 << QStringLiteral("playing=true");
        QTest::newRow("shuffle toggles once")
            << int(Qt::Key_S) << int(Qt::ControlModifier) << QStringLiteral("shuffle=true");
        QTest::newRow("mute toggles once")
            << int(Qt::Key_Down) << int(Qt::ControlModifier | Qt::AltModifier) << QStringLiteral("vol=0.80 muted=true");
    }

    void repeatOnlyWhereAllowed()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, expect);
        // Starting at 0 s keeps the held seek inside the track: from the usual 10 s, three seeks
        // would reach 25 s, past the end of the 22 s track.
        Keys k(QStringList{"start"});
        QVERIFY(k.show());
        k.hold(Qt::Key(key), Qt::KeyboardModifiers(mods), 2);
        QVERIFY2(probe(*k.app).contains(expect), qPrintable(probe(*k.app)));
    }

    void escapeClosesAnOpenMenuFirst()
    {
        // Now playing is open beneath the menu, so there are two things Escape could close, and
        // the test can tell which went first.
        Keys k(QStringList{"np"});
        QVERIFY(k.show());
        OverlayHost* host = OverlayHost::of(&k.window);
        auto* menu = new QWidget;
        menu->resize(80, 60);
        host->showEntry(OverlayHost::Kind::menu, menu);
        QTRY_VERIFY(host->entry(OverlayHost::Kind::menu));
        k.press(Qt::Key_Escape);
        QTRY_VERIFY(!host->entry(OverlayHost::Kind::menu));
        // The first Escape was used up by the menu. Only the second, with no menu left, reaches
        // the dismiss shortcut.
        QVERIFY(k.app->nowPlayingOpen());
        k.press(Qt::Key_Escape);
        QVERIFY(!k.app->nowPlayingOpen());
    }

    void detachedHandlerLeavesKeysAlone()
    {
        Keys k;
        QVERIFY(k.show());
        // show() attached the handler, so this checks that detach() undoes it: the same Ctrl+S
        // that shuffles elsewhere now changes nothing.
        k.handler.detach();
        k.press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!k.app->shuffle());
    }
};

QTEST_MAIN(TestAppShortcuts)
#include "tst_app_shortcuts.moc"
