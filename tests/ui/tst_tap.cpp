/*
 * Sends synthetic mouse input to the clickable widgets and checks what comes back: callbacks,
 * hovered and pressed state, accessibility data, tips and scaling. Several tests start from a Rows
 * window, whose first target records the state it is painted with. The animation clock and the
 * menu owner are shared by the whole process, so init() installs a manual clock and cleanup()
 * resets both. Timed behaviour is stepped by advancing that clock, while changes that finish in
 * the event loop are polled with QTRY_VERIFY.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <map>

#include "support/widget_input.h"
#include "ui/buttons.h"
#include "ui/cover_pill.h"
#include "ui/heart_button.h"
#include "ui/line_tabs.h"
#include "ui/menu_owner.h"
#include "ui/mini_segments.h"
#include "ui/motion.h"
#include "ui/now_seg.h"
#include "ui/overlay_host.h"
#include "ui/press_scale.h"
#include "ui/round_btn.h"
#include "ui/section_title.h"
#include "ui/tag_badge.h"
#include "ui/tap.h"
#include "ui/text_tab.h"
#include "ui/tip.h"
#include "ui/toggle.h"

namespace {

// A window with rows of tap targets.
struct Rows {
    QWidget window;
    // The window owns the targets as its children; this list only points at them, so a test may
    // delete one.
    QList<Tap*> rows;
    // Grows with each paint, so tests call repaint() before they read the last entry.
    QList<QPair<bool, bool>> seen;  // (hovered, pressed) of the first row's builds

    // The count must be at least 1, because the builder is set on the first row regardless.
    explicit Rows(int count = 2)
    {
        window.resize(400, 300);
        for (int i = 0; i < count; ++i) {
            auto* row = new Tap(&window);
            // Rows are 34 px high and 40 px apart: the first starts at y 100, the second at 140.
            // Tests below work out positions from these numbers.
            row->setGeometry(20, 100 + i * 40, 200, 34);
            rows << row;
        }
        // The lambda keeps the address of this Rows, so the object has to stay where it was built.
        rows[0]->setBuilder(
            [this](QPainter&, const QRectF&, bool hovered, bool pressed) { seen << qMakePair(hovered, pressed); });
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

}  // namespace

class TestTap : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        motion::setClock(nullptr);
        // A test may end with a target still owning the menu; the next one must not start with
        // that owner.
        menu::menuOwner().setValue(nullptr);
    }

    void hoverAndPressReachTheBuilder()
    {
        Rows rows;
        QVERIFY(QTest::qWaitForWindowExposed(&rows.window));
        Tap* row = rows.rows[0];
        int taps = 0;
        QList<bool> hovers;
        row->setOnTap([&] { ++taps; });
        row->setOnHover([&](bool h) { hovers << h; });

        hover(row, true);
        hover(row, true);  // no change, no second call
        QCOMPARE(hovers, QList<bool>{true});
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(row->pressed());
        row->repaint();
        // repaint() paints before it returns, so the last entry already shows the press.
        QCOMPARE(rows.seen.last(), qMakePair(true, true));
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!row->pressed());
        QCOMPARE(taps, 1);
        // Released outside: no tap.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
        // The row is 200 px wide, so x 300 lies outside it.
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(300, 10));
        QCOMPARE(taps, 1);
        hover(row, false);
        QCOMPARE(hovers, (QList<bool>{true, false}));
        row->repaint();
        QCOMPARE(rows.seen.last(), qMakePair(false, false));
        QCOMPARE(row->cursor().shape(), Qt::PointingHandCursor);
    }

    void pressWithoutATapActionAndDoubleTaps()
    {
        Rows rows;
        Tap* row = rows.rows[0];
        // No tap action is set, yet the pressed state still follows the button.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(row->pressed());
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!row->pressed());

        int doubles = 0;
        row->setOnDoubleTap([&] { ++doubles; });
        QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(doubles, 1);
        // Sent straight to a widget, the double click ends with the button down, so the row stays
        // pressed until the release below.
        QVERIFY(row->pressed());
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!row->pressed());
    }

    void aDoubleClickIsOneTapAndOneDoubleTap_data()
    {
        QTest::addColumn<QString>("control");
        // These names are also the keys of the factory map in the test; a name without a factory
        // makes at() throw.
        for (const char* control :
             {"Tap", "Btn", "IconBtn", "BackBtn", "PlayPill", "SoftPill", "RoundBtn", "HeartButton", "CoverPill",
              "UiTag", "TextTab", "LineTab", "SectionLink", "Toggle", "IconSeg", "TransportButton", "NowSeg"})
            QTest::newRow(control) << QString::fromLatin1(control);
    }

    void aDoubleClickIsOneTapAndOneDoubleTap()
    {
        QFETCH(QString, control);
        QWidget window;
        window.resize(480, 200);
        int taps = 0;
        int doubles = 0;
        const auto tap = [&taps] { ++taps; };
        QWidget* w = &window;
        // Factories rather than finished widgets, so a table row builds just the control it names.
        // Each returns a Tap pointer, which lets the same checks run on all of them, and the
        // window is the parent that deletes the control.
        const std::map<QString, std::function<Tap*()>> make{
            {"Tap",
             [&] {
                 auto* t = new Tap(w);
                 t->resize(120, 40);
                 t->setOnTap(tap);
                 return t;
             }},
            {"Btn",
             [&] {
                 auto* b = new Btn(QStringLiteral("Play all"), BtnSize::m, BtnKind::primary, w);
                 b->setOnTap(tap);
                 return b;
             }},
            {"IconBtn",
             [&] {
                 auto* b = new IconBtn(QStringLiteral("more"), BtnSize::m, w);
                 b->setOnTap(tap);
                 return b;
             }},
            {"BackBtn", [&] { return new BackBtn(tap, w); }},
            {"PlayPill", [&] { return new PlayPill(std::nullopt, QStringLiteral("play"), 40, tap, false, w); }},
            {"SoftPill", [&] { return new SoftPill(QStringLiteral("Shuffle"), tap, w); }},
            {"RoundBtn",
             [&] {
                 // This callback receives a widget, so the shared tap lambda does not fit and the
                 // count is raised here.
                 return new RoundBtn(
                     QStringLiteral("heart"), QStringLiteral("Like"), false, false, 40, [&](QWidget*) { ++taps; }, w);
             }},
            {"HeartButton", [&] { return new HeartButton(false, tap, 20, 32, QColor(Qt::gray), w); }},
            {"CoverPill", [&] { return new CoverPill(QStringLiteral("Albums"), QStringLiteral("12"), false, tap, w); }},
            {"UiTag", [&] { return new UiTag(QStringLiteral("Rock"), tap, false, w); }},
            {"TextTab",
             [&] {
                 auto* t = new TextTab(QStringLiteral("Lyrics"), false, w);
                 t->setOnTap(tap);
                 return t;
             }},
            {"LineTab",
             [&] {
                 auto* t = new LineTab({QStringLiteral("Songs"), QStringLiteral("3")}, false, true, w);
                 t->setOnTap(tap);
                 return t;
             }},
            {"SectionLink", [&] { return new SectionLink(QStringLiteral("See all"), tap, w); }},
            {"Toggle",
             [&] {
                 return new Toggle(
                     false, [&](bool) { ++taps; }, w);
             }},
            {"IconSeg",
             [&] {
                 auto* t = new shell::IconSeg(QStringLiteral("shuffle"), w);
                 t->setOnTap(tap);
                 return t;
             }},
            {"TransportButton",
             [&] {
                 auto* t = new shell::TransportButton(QStringLiteral("next"), 24, w);
                 t->setOnTap(tap);
                 return t;
             }},
            {"NowSeg",
             [&] {
                 // Only the first callback counts; the other two do nothing, so they cannot add to
                 // the taps.
                 return new shell::NowSeg(
                     tap, [](QPoint) {}, [] {}, w);
             }},
        };
        Tap* target = make.at(control)();
        // 100 by 30 is what Qt gives a child widget that nobody has sized. Such a control, or an
        // empty one, takes its size hint, so that the click has a real area to hit; the plain Tap
        // keeps its 120 by 40.
        if (target->size().isEmpty() || target->size() == QSize(100, 30)) target->resize(target->sizeHint());
        target->move(20, 20);
        target->setOnDoubleTap([&] { ++doubles; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The target is a direct child of the window, so its geometry is already in the
        // coordinates the window's clicks use.
        const QPoint at = target->geometry().center();

        // Through the window, as a person double-clicks: press, release, press, release.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
        // The first click is the tap and the second the double tap; counting the second as both
        // would give 2 here.
        QCOMPARE(taps, 1);
        QCOMPARE(doubles, 1);
        QVERIFY(!target->pressed());
        // The next click is a tap again.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(taps, 2);
        QCOMPARE(doubles, 1);
        // Without a double-tap action both clicks of a double click are taps.
        target->setOnDoubleTap({});
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
        // Two taps from before plus both clicks of this pair make 4.
        QCOMPARE(taps, 4);
        QCOMPARE(doubles, 1);
    }

    void secondaryReleaseThenMenuOwnerMovesWithTheMenu()
    {
        Rows rows;
        Tap* first = rows.rows[0];
        Tap* second = rows.rows[1];
        QList<QPoint> positions;
        const auto openMenu = [&](QPoint at) {
            // What a menu does when it opens: the owner is cleared first.
            menu::menuOwner().setValue(nullptr);
            positions << at;
        };
        first->setOnSecondaryTap(openMenu);
        second->setOnSecondaryTap(openMenu);

        QTest::mousePress(first, Qt::RightButton, {}, QPoint(15, 12));
        QVERIFY(positions.isEmpty());  // on release only
        QVERIFY(!first->pressed());
        QTest::mouseRelease(first, Qt::RightButton, {}, QPoint(15, 12));
        // The callback gets the point moved by the row's corner: (20, 100) plus (15, 12) is (35,
        // 112).
        QCOMPARE(positions, QList<QPoint>{QPoint(35, 112)});
        // openMenu cleared the owner, so the row has to take ownership after its callback returns;
        // taken before, it would be lost.
        QCOMPARE(menu::menuOwner().value(), first);
        QVERIFY(first->menuOwned());
        // No hover was sent to this row, so the highlight comes from owning the menu.
        QVERIFY(first->hovered());  // highlighted while the menu is open
        first->repaint();
        QCOMPARE(rows.seen.last(), qMakePair(true, false));

        QTest::mouseClick(second, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(menu::menuOwner().value(), second);
        // The first row loses its highlight through the change of owner alone, without any pointer
        // event.
        QVERIFY(!first->hovered());
        QVERIFY(second->hovered());

        // The menu closes; a target that goes away gives up the ownership.
        delete second;
        // The owner is a plain pointer to a target, so a deleted one must not stay in it. The
        // second entry of rows.rows dangles from here on and must not be used.
        QCOMPARE(menu::menuOwner().value(), nullptr);
    }

    void accessibility_data()
    {
        QTest::addColumn<bool>("withTap");
        QTest::addColumn<bool>("withSecondary");
        QTest::addColumn<int>("toggled");  // -1: none
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("checked");
        QTest::newRow("button") << true << false << -1 << int(QAccessible::Button) << false << false;
        // A target with only a secondary action still has the button role, but counts as disabled
        // because there is no tap to perform.
        QTest::newRow("secondary only") << false << true << -1 << int(QAccessible::Button) << true << false;
        QTest::newRow("neither") << false << false << -1 << int(QAccessible::NoRole) << true << false;
        QTest::newRow("toggle on") << true << false << 1 << int(QAccessible::CheckBox) << false << true;
        // Setting a toggle value makes the role a check box, even when the value is off.
        QTest::newRow("toggle off") << true << false << 0 << int(QAccessible::CheckBox) << false << false;
    }
    void accessibility()
    {
        QFETCH(bool, withTap);
        QFETCH(bool, withSecondary);
        QFETCH(int, toggled);
        QFETCH(int, role);
        QFETCH(bool, disabled);
        QFETCH(bool, checked);
        Tap tap;
        if (withTap) tap.setOnTap([] {});
        if (withSecondary) tap.setOnSecondaryTap([](QPoint) {});
        // With -1 setToggled() is never called, so those rows keep the role their actions give
        // them.
        if (toggled >= 0) tap.setToggled(toggled == 1);
        tap.setTooltip(QStringLiteral("Shuffle"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&tap);
        QVERIFY(node);
        QCOMPARE(int(node->role()), role);
        QCOMPARE(bool(node->state().disabled), disabled);
        QCOMPARE(bool(node->state().checked), checked);
        // No other text was set: the accessible name is taken from the tooltip.
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Shuffle"));
    }

    void tipsShowOnlyInsideAScopeAfterTheWait()
    {
        Rows rows;
        Tap* row = rows.rows[0];
        row->setTooltip(QStringLiteral("Next"));
        hover(row, true);
        // Well past the 600 ms wait, so a missing tip is due to the missing scope and not to time.
        clock_.advance(1000);
        QCoreApplication::processEvents();
        // Outside a scope the anchor may not exist at all, so null is accepted too.
        QVERIFY(!row->tipAnchor() || !row->tipAnchor()->tipShown());
        QVERIFY(!OverlayHost::of(row)->entry(OverlayHost::Kind::tip));
        // The pointer has to leave first: a second hover in a row is no change and would start no
        // wait.
        hover(row, false);

        // The wait is 600 ms of the animation clock.
        TipScope::mark(&rows.window);
        hover(row, true);
        TipAnchor* anchor = row->tipAnchor();
        QVERIFY(anchor);
        QVERIFY(anchor->waiting());
        QVERIFY(!anchor->tipShown());
        // 599 ms and then 1 ms more pin the wait to the exact millisecond.
        clock_.advance(599);
        QVERIFY(!anchor->tipShown());
        clock_.advance(1);
        QVERIFY(anchor->tipShown());
        auto* pill = qobject_cast<TipPill*>(OverlayHost::of(row)->entry(OverlayHost::Kind::tip));
        QVERIFY(pill);
        QCOMPARE(pill->text(), QStringLiteral("Next"));
        // Mouse input passes through the pill, so showing it cannot take the hover from the row.
        QVERIFY(pill->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Its bottom centre 10 px above the anchor's top centre.
        const QRect box = pill->geometry().adjusted(TipPill::kShadowRoom, TipPill::kShadowRoom, -TipPill::kShadowRoom,
                                                    -TipPill::kShadowRoom);
        // The pill's widget is larger than its visible box by the shadow's room on each side,
        // which was taken off above.
        QCOMPARE(box.center().x(), row->geometry().center().x());
        // QRect::bottom() is the last row of pixels inside, hence the + 1: with the row's top at
        // 100 and a gap of 10, bottom() is 89.
        QCOMPARE(box.bottom() + 1, row->geometry().top() - TipAnchor::kGap);

        // A press hides it; the release starts a new wait.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
        // Hiding may finish in the event loop, so it is polled, while showing is checked right
        // after the clock moves.
        QTRY_VERIFY(!anchor->tipShown());
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(10, 10));
        // The pointer is still over the row, so the release starts the full 600 ms again.
        QVERIFY(anchor->waiting());
        clock_.advance(600);
        QVERIFY(anchor->tipShown());
        // Leaving during a wait cancels it.
        hover(row, false);
        QTRY_VERIFY(!anchor->tipShown());
        hover(row, true);
        hover(row, false);
        QVERIFY(!anchor->waiting());
    }

    void anAnchoredTipShowsAtOnceAndFollowsX()
    {
        QWidget window;
        window.resize(600, 200);
        auto* bar = new QWidget(&window);
        bar->setGeometry(100, 120, 300, 8);
        window.show();
        // Declared after the window, so it is destroyed before the bar it points at.
        TipAnchor anchor(bar);
        anchor.update(QStringLiteral("1:05"), true, false, 30.0);
        QVERIFY(!anchor.tipShown());
        // The tip appears once the event loop runs, not inside update(). The manual clock does not
        // move here, so no hover wait is involved.
        QTRY_VERIFY(anchor.tipShown());
        const auto centre = [&] { return anchor.tip()->geometry().center().x(); };
        // The position counts from the bar's left edge: 100 + 30 = 130. One pixel is allowed for
        // rounding.
        QVERIFY(qAbs(centre() - 130) <= 1);
        anchor.update(QStringLiteral("2:10"), true, false, 250.0);
        QVERIFY(qAbs(centre() - 350) <= 1);
        QCOMPARE(anchor.tip()->text(), QStringLiteral("2:10"));
        // The anchor moves: the tip follows.
        bar->move(150, 120);
        // 150 + 250 = 400, with no call to update(): the anchor notices the bar's move by itself.
        QVERIFY(qAbs(centre() - 400) <= 1);
        // Near the window's edge the pill stays inside.
        anchor.update(QStringLiteral("a rather long tip text"), true, false, 440.0);
        const QRect box = anchor.tip()->geometry().adjusted(TipPill::kShadowRoom, 0, -TipPill::kShadowRoom, 0);
        // The centre asked for is 150 + 440 = 590 in a window 600 wide, so the pill has to shift
        // left to keep 8 px free.
        QVERIFY(box.right() <= window.width() - 8);
        // Hidden with its anchor.
        bar->hide();
        QVERIFY(!anchor.tipShown());
    }

    void thePillFadesInOnTheClock()
    {
        TipPill pill(QStringLiteral("Lyrics"), true);
        QCOMPARE(pill.appear(), 0.0);
        clock_.advance(70);
        // After 70 ms the fade must be past half but not finished; by 150 ms it must be complete.
        QVERIFY(pill.appear() > 0.5 && pill.appear() < 1.0);
        clock_.advance(80);
        QCOMPARE(pill.appear(), 1.0);
        QCOMPARE(pill.boxSize().height(), 30);
    }

    void pressScaleSpringsBackWithOvershoot()
    {
        QWidget owner;
        PressScale scale(&owner, 0.92);
        // The first flag is the press and the second the hover, as the values reached below show.
        scale.update(true, true);
        for (int i = 0; i < 22; ++i) clock_.advance(10);
        QCOMPARE(scale.value(), 0.92);
        scale.update(false, true);
        double peak = 0;
        // The overshoot lies between the two ends, so the value is sampled every 10 ms; one jump
        // of 220 ms would show only the final 1.0.
        for (int i = 0; i < 22; ++i) {
            clock_.advance(10);
            peak = std::max(peak, scale.value());
        }
        QVERIFY(peak > 1.0);
        QCOMPARE(scale.value(), 1.0);

        // The third argument is the scale while hovered and not pressed; without it, as above,
        // that scale is 1.0.
        PressScale grow(&owner, 0.95, 1.06);
        grow.update(false, true);
        for (int i = 0; i < 30; ++i) clock_.advance(10);
        QCOMPARE(grow.value(), 1.06);
        grow.update(false, false);
        for (int i = 0; i < 30; ++i) clock_.advance(10);
        QCOMPARE(grow.value(), 1.0);
    }

private:
    // Nothing here sets it back between tests, so a test should rely on time passed and not on an
    // absolute time.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestTap)
#include "tst_tap.moc"
