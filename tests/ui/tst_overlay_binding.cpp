/*
 * Checks how state changes reach views and how an overlay host shows, places and closes entries
 * above a window. The binding tests change an AppState, let the event loop turn and count refresh
 * callbacks: area changes are gathered into one later refresh, while position changes arrive at
 * once. The overlay tests show plain boxes in slots named by kind, then send clicks and keys or
 * move the anchor, and look at which entries remain. OverlayWindow counts the presses that get
 * past the overlay, which tells an eaten press from one passed on.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "state/app_state.h"
#include "support/temp_env.h"
#include "ui/overlay_host.h"
#include "ui/state_binding.h"

namespace {

// The box has no parent and the tests do not delete it; it is handed to showEntry, and the host
// disposes of it after it is replaced.
QWidget* box(QSize size)
{
    auto* w = new QWidget;
    w->resize(size);
    return w;
}

OverlayHost::Options placedAt(QPoint at, bool barrier = false, bool eat = false)
{
    OverlayHost::Options options;
    options.barrier = barrier;
    options.eatOutsidePress = eat;
    // The position is captured by value because the callback outlives this function's parameter.
    options.place = [at](QWidget* entry) { entry->move(at); };
    return options;
}

// A window with a button-like widget that counts presses.
struct OverlayWindow : QWidget {
    int presses = 0;
    QWidget* target = nullptr;
    OverlayWindow()
    {
        resize(500, 400);
        target = new QWidget(this);
        target->setGeometry(300, 300, 100, 50);
        target->installEventFilter(this);
        show();
    }
    // The window filters its own target's events. Returning false lets each event carry on to the
    // target, so counting does not change delivery.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == target && event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

}  // namespace

class TestOverlayBinding : public QObject {
    Q_OBJECT

private slots:
    void oneRefreshPerTurnAndNoneAfterTheViewIsGone()
    {
        TempHome home;
        AppState app;
        auto* view = new QWidget;
        int refreshes = 0;
        auto* binding = new StateBinding(view, app, {StateArea::queue, StateArea::playback}, [&] { ++refreshes; });
        app.addToQueue(data::Track());
        app.notifyListeners(StateArea::playback);
        app.addNext(data::Track());
        // Three changes in two bound areas have been made, yet nothing has run: the refresh waits
        // for the event loop, and then one call covers them all.
        QVERIFY(binding->pending());
        QCOMPARE(refreshes, 0);
        QTRY_COMPARE(refreshes, 1);
        // Another turn of the loop would reveal a second refresh left in the queue.
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 1);
        QCOMPARE(binding->refreshes(), 1);
        app.notifyListeners(StateArea::queue);
        QTRY_COMPARE(refreshes, 2);

        // This leaves a refresh pending when the view is deleted, and the next notification comes
        // after the deletion. Neither may call the lambda, so the count stays at 2.
        app.notifyListeners(StateArea::queue);
        delete view;
        QCoreApplication::processEvents();
        app.notifyListeners(StateArea::queue);
        QCoreApplication::processEvents();
        QCOMPARE(refreshes, 2);

        // Position ticks reach only the views bound to them.
        QWidget player;
        QList<double> ticks;
        StateBinding::bindPosition(&player, app, [&](double s) { ticks << s; });
        app.setPosition(12.5);
        // No event loop runs between setPosition and this check, so the tick has to be delivered
        // within the call.
        QCOMPARE(ticks, QList<double>{12.5});
        app.dispose();
    }

    void aViewHearsOnlyTheAreasItNames()
    {
        TempHome home;
        AppState app;
        QWidget root;
        int queueView = 0;
        int routeView = 0;
        int positionView = 0;
        new StateBinding(new QWidget(&root), app, StateArea::queue, [&] { ++queueView; });
        new StateBinding(new QWidget(&root), app, StateArea::navigation, [&] { ++routeView; });
        StateBinding::bindPosition(new QWidget(&root), app, [&](double) { ++positionView; });
        // Several turns are run so that a refresh queued during one of them is counted too, before
        // a test claims that a view heard nothing.
        const auto settle = [] {
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        };

        app.addToQueue(data::Track());
        app.addToQueue(data::Track());
        settle();
        QCOMPARE(queueView, 1);
        QCOMPARE(routeView, 0);

        app.go(QStringLiteral("/search"));
        settle();
        QCOMPARE(queueView, 1);
        QCOMPARE(routeView, 1);

        // Two positions give two calls, unlike the two queue additions above, which gave one. The
        // session change that follows belongs to neither bound area and must leave both counts
        // alone.
        app.setPosition(3.0);
        app.setPosition(4.0);
        app.update([](SessionFields& session) { session.miniLyric = false; });
        settle();
        QCOMPARE(queueView, 1);
        QCOMPARE(routeView, 1);
        QCOMPARE(positionView, 2);

        // The root view's new accent or language reaches every view at once.
        for (QWidget* view : root.findChildren<QWidget*>()) StateBinding::refreshView(view);
        // There is no settle() before these checks: refreshView calls the refresh directly. The
        // position binding is not part of it and stays at 2.
        QCOMPARE(queueView, 2);
        QCOMPARE(routeView, 2);
        QCOMPARE(positionView, 2);
        app.dispose();
    }

    void oneSlotPerKindAndTheHostHidesWhenEmpty()
    {
        OverlayWindow window;
        OverlayHost* host = OverlayHost::of(&window);
        QCOMPARE(OverlayHost::of(window.target), host);
        QVERIFY(host->isHidden());
        // QPointer turns null when the widget is deleted, which lets the test tell hiding, which
        // is immediate, from deletion, which comes later.
        QPointer<QWidget> first = host->showEntry(OverlayHost::Kind::menu, box({100, 100}), placedAt({10, 10}));
        QVERIFY(host->isVisible());
        QCOMPARE(host->geometry(), window.rect());
        QCOMPARE(first->pos(), QPoint(10, 10));
        int closed = 0;
        OverlayHost::Options second = placedAt({50, 50});
        second.onClosed = [&] { ++closed; };
        host->showEntry(OverlayHost::Kind::menu, box({80, 80}), second);
        QVERIFY(first->isHidden());  // replaced at once
        QTRY_VERIFY(!first);
        host->showEntry(OverlayHost::Kind::dialog, box({80, 80}), placedAt({200, 50}));
        QCOMPARE(host->kinds(), (QList<OverlayHost::Kind>{OverlayHost::Kind::menu, OverlayHost::Kind::dialog}));
        host->closeEntry(OverlayHost::Kind::menu);
        // The callback has already run when closeEntry returns, with no turn of the event loop in
        // between.
        QCOMPARE(closed, 1);
        host->closeEntry(OverlayHost::Kind::menu);  // harmless
        host->closeEntry(OverlayHost::Kind::dialog);
        QVERIFY(host->isEmpty());
        QVERIFY(host->isHidden());
    }

    void barrierPressesCloseAndAreEatenOrPassedOn()
    {
        OverlayWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OverlayHost* host = OverlayHost::of(&window);

        // Without a barrier, presses beside the entry reach the window.
        host->showEntry(OverlayHost::Kind::tip, box({60, 30}), placedAt({10, 10}));
        // The click goes to the native window, so Qt's own hit testing picks the receiver; a click
        // sent straight to the target would bypass the overlay. The point (350, 320) lies inside
        // the target, which starts at (300, 300) and is 100 by 50, and outside the entries of this
        // test.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(350, 320));
        QCOMPARE(window.presses, 1);
        QVERIFY(host->entry(OverlayHost::Kind::tip));

        // A menu's outside press closes it and is eaten.
        host->showEntry(OverlayHost::Kind::menu, box({100, 100}), placedAt({10, 50}, true, true));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(350, 320));
        QVERIFY(!host->entry(OverlayHost::Kind::menu));
        QCOMPARE(window.presses, 1);

        // A barrier that does not eat passes the press on.
        host->showEntry(OverlayHost::Kind::dialog, box({100, 100}), placedAt({10, 50}, true, false));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(350, 320));
        QVERIFY(!host->entry(OverlayHost::Kind::dialog));
        QCOMPARE(window.presses, 2);

        // A press on the entry itself closes nothing.
        host->showEntry(OverlayHost::Kind::menu, box({100, 100}), placedAt({10, 50}, true, true));
        // The menu starts at (10, 50), so this point is 5 px inside it. The barrier must tell it
        // from an outside press.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(15, 55));
        QVERIFY(host->entry(OverlayHost::Kind::menu));
    }

    void anEntryThatIgnoresThePointerIsDrawnAndLetsPressesThrough()
    {
        OverlayWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OverlayHost* host = OverlayHost::of(&window);
        // A tip over the target: drawn, while the target under it keeps taking presses.
        QWidget* tip = box({120, 80});
        tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        tip->setAutoFillBackground(true);
        QPalette palette = tip->palette();
        palette.setColor(QPalette::Window, QColor(200, 40, 40));
        tip->setPalette(palette);
        // At (290, 290) with a size of 120 by 80 the tip covers the whole target, so (320, 320)
        // lies in both: the grab must show the tip's colour and the click must reach the target.
        host->showEntry(OverlayHost::Kind::tip, tip, placedAt({290, 290}));
        QCOMPARE(window.grab().toImage().pixelColor(320, 320), QColor(200, 40, 40));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(320, 320));
        QCOMPARE(window.presses, 1);

        // An entry that takes the pointer takes it only where it is.
        host->showEntry(OverlayHost::Kind::menu, box({100, 100}), placedAt({10, 10}));
        // The host spans the whole window, so a press beside the menu has to fall through the host
        // itself.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(320, 320));
        QCOMPARE(window.presses, 2);
    }

    void escapeClosesTheTopmostAndFocusMovesIn()
    {
        OverlayWindow window;
        auto* field = new QLineEdit(&window);
        field->setGeometry(10, 360, 200, 30);
        window.activateWindow();
        // Keyboard focus is only given inside an active window, so the focus checks below depend
        // on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        OverlayHost* host = OverlayHost::of(&window);
        host->showEntry(OverlayHost::Kind::dialog, box({200, 100}), placedAt({100, 100}, true));
        OverlayHost::Options menuOptions = placedAt({20, 20}, true, true);
        menuOptions.focus = true;
        QWidget* menu = host->showEntry(OverlayHost::Kind::menu, box({100, 100}), menuOptions);
        QTRY_COMPARE(QApplication::focusWidget(), menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!host->entry(OverlayHost::Kind::menu));
        QVERIFY(host->entry(OverlayHost::Kind::dialog));
        // The key goes to a field outside the host, so Escape has to be noticed for the window as
        // a whole, not just for a focused entry. The earlier Escape closed the menu alone, as it
        // was on top.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(host->isEmpty());
        // With nothing shown, Escape is not taken.
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(field->text(), QStringLiteral("a"));
    }

    void entriesFollowTheirAnchorAndStayInside()
    {
        OverlayWindow window;
        auto* area = new QWidget(&window);
        area->setGeometry(0, 0, 500, 400);
        auto* anchor = new QWidget(area);
        anchor->setGeometry(40, 40, 50, 20);
        area->show();
        anchor->show();
        OverlayHost* host = OverlayHost::of(&window);
        OverlayHost::Options options;
        options.anchor = anchor;
        // The callback runs again when the anchor or its ancestor moves, so it reads the anchor's
        // position afresh each time. Both pointers are captured by value and must outlive the
        // entry.
        options.place = [host, anchor](QWidget* entry) {
            const QPoint below = host->mapFromWidget(anchor, QPoint(0, anchor->height() + 6));
            entry->move(host->keepInside(QRect(below, entry->size()), 8).topLeft());
        };
        QWidget* entry = host->showEntry(OverlayHost::Kind::menu, box({120, 80}), options);
        // The anchor's top at 40, its height of 20 and the gap of 6 give y = 66. After the moves
        // below it is 100 + 26 = 126, then 20 less when the parent shifts.
        QCOMPARE(entry->pos(), QPoint(40, 66));
        anchor->move(60, 100);
        QCOMPARE(entry->pos(), QPoint(60, 126));
        area->move(0, -20);  // an ancestor scrolls
        QCOMPARE(entry->pos(), QPoint(60, 106));
        anchor->move(450, 380);
        // Unrestrained, the entry would start at (450, 386) and leave the 500 by 400 window. Kept
        // 8 px inside, it starts at (372, 312). QRect's right() and bottom() name the last pixel
        // inside, hence the extra 1: 372 + 120 - 1 = 491.
        QCOMPARE(entry->geometry().right(), 500 - 8 - 1);
        QCOMPARE(entry->geometry().bottom(), 400 - 8 - 1);
        window.resize(600, 500);
        QCOMPARE(host->size(), QSize(600, 500));
        anchor->hide();
        // Hiding the anchor closes the entry at once, since the callback would otherwise place it
        // against something no longer visible.
        QVERIFY(!host->entry(OverlayHost::Kind::menu));
    }
};

QTEST_MAIN(TestOverlayBinding)
#include "tst_overlay_binding.moc"
