/*
 * Checks the context menu from its pure placement and grouping functions up to real panels driven
 * by pointer and keyboard. A test fills a spec with groups of entries, opens it over a shown
 * window and then reads the panel's rows, dividers and geometry. One menu is open at a time, so
 * helpers find the main panel through the globally open menu layer instead of keeping it. Entries
 * that arrive later are simulated by shared results which the test resolves or fails itself. Hover
 * tests first advance the manual clock past the entry animation.
 */
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "l10n/app_localizations.h"
#include "support/pointer.h"
#include "ui/menu.h"
#include "ui/menu_owner.h"
#include "ui/menu_panel.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"
#include "ui/tap.h"
#include "ui/text.h"
#include "ui/theme_overlay_tokens.h"
#include "ui/tip.h"

namespace {

// The id is what hiding matches against, not the label. An entry made without one has no id to be
// hidden by.
MenuItem entry(const QString& label, std::optional<QString> id = std::nullopt)
{
    MenuItem item;
    item.icon = QStringLiteral("music");
    item.label = label;
    item.id = std::move(id);
    return item;
}

// Children given here are present from the start, unlike those from loadChildren. With splitFirst
// the first child stands in a group of its own, as long as others follow it.
MenuItem withChildren(const QString& label, std::vector<MenuItem> children, bool splitFirst = true)
{
    MenuItem item = entry(label);
    item.children = std::move(children);
    item.splitFirst = splitFirst;
    return item;
}

// Turns each group into one comma-joined string, so that a single comparison covers both the order
// of entries and where the groups divide: {a, b}, {c} becomes "a,b", "c".
QStringList labelsOf(const MenuGroups& groups)
{
    QStringList result;
    for (const auto& group : groups) {
        QStringList labels;
        for (const MenuItem& item : group) labels << item.label;
        result << labels.join(u',');
    }
    return result;
}

QStringList rowLabels(const MenuPanel* panel)
{
    QStringList result;
    for (int i = 0; i < panel->rowCount(); ++i) result << panel->item(i).label;
    return result;
}

// The shared result is taken by value so that the coroutine's frame holds a reference to it while
// suspended. The task finishes when the test resolves the result and passes on the exception when
// the test fails it.
QCoro::Task<std::vector<MenuItem>> gatedChildren(std::shared_ptr<cache::SharedResult<std::vector<MenuItem>>> result)
{
    co_return co_await cache::awaitShared(result);
}

struct MenuWindow {
    QWidget widget;
    explicit MenuWindow(QSize size = QSize(800, 600))
    {
        widget.resize(size);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
};

}  // namespace

class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        // Closes the menu while the manual clock is still installed, so that no panel is left
        // running when the clock changes, and the next test starts with no menu open.
        menu::closeMenu();
        motion::setClock(nullptr);
    }

    void placementNearTheEdges_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QPoint>("topLeft");
        const QSize panel(248, 200);
        QTest::newRow("room everywhere") << QPoint(100, 100) << panel << QPoint(102, 102);
        // A panel goes 2 px right of and below the pointer and keeps 8 px from the edges. Here 702
        // + 248 = 950 passes 792, so it flips to the left: 700 - 248 - 2 = 450.
        QTest::newRow("right edge opens to the left") << QPoint(700, 100) << panel << QPoint(450, 102);
        // 544 + 248 = 792 is exactly 800 - 8, the last position that still opens to the right.
        QTest::newRow("just fits on the right") << QPoint(542, 100) << panel << QPoint(544, 102);
        // Vertically the panel is shifted, not flipped: 502 + 200 passes 592, so its top becomes
        // 592 - 200 = 392.
        QTest::newRow("bottom edge moves up, 8 above the bottom") << QPoint(100, 500) << panel << QPoint(102, 392);
        // Shifting alone would give 592 - 700 = -108. The upper margin wins, and the panel runs
        // past the bottom instead.
        QTest::newRow("never above 8") << QPoint(100, 500) << QSize(248, 700) << QPoint(102, 8);
        QTest::newRow("corner") << QPoint(790, 590) << panel << QPoint(540, 392);
    }
    void placementNearTheEdges()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, panel);
        QFETCH(QPoint, topLeft);
        QCOMPARE(menu::placePanel(position, panel, QSize(800, 600)), topLeft);
    }

    void groupsFilteredAndExtrasInserted_data()
    {
        QTest::addColumn<std::optional<int>>("extraAt");
        QTest::addColumn<QStringList>("hide");
        QTest::addColumn<QStringList>("shown");
        using L = QStringList;
        QTest::newRow("no extra position: last") << std::optional<int>() << L{} << L{"a,b", "c", "d", "x,y"};
        QTest::newRow("at 1") << std::optional<int>(1) << L{} << L{"a,b", "x,y", "c", "d"};
        QTest::newRow("at 0") << std::optional<int>(0) << L{} << L{"x,y", "a,b", "c", "d"};
        QTest::newRow("negative clamps to 0") << std::optional<int>(-4) << L{} << L{"x,y", "a,b", "c", "d"};
        QTest::newRow("hidden entry") << std::optional<int>() << L{"b"} << L{"a", "c", "d", "x,y"};
        // The position counts the groups left after hiding. With c and d hidden only one group
        // remains, so 3 is beyond the end and the extras go last.
        QTest::newRow("3 with two groups left: last") << std::optional<int>(3) << L{"c", "d"} << L{"a,b", "x,y"};
        QTest::newRow("hiding never filters the extras")
            << std::optional<int>(3) << L{"y"} << L{"a,b", "c", "d", "x,y"};
    }
    void groupsFilteredAndExtrasInserted()
    {
        QFETCH(std::optional<int>, extraAt);
        QFETCH(QStringList, hide);
        QFETCH(QStringList, shown);
        const MenuGroups groups{{entry("a", "a"), entry("b", "b")}, {entry("c", "c")}, {entry("d", "d")}};
        const MenuGroups extra{{entry("x", "x"), entry("y", "y")}};
        const QSet<QString> hidden(hide.begin(), hide.end());
        QCOMPARE(labelsOf(menu::shownGroups(groups, extra, hidden, extraAt)), shown);
    }

    void submenuGroupsSplitTheFirstEntry()
    {
        QCOMPARE(labelsOf(menu::submenuGroups({entry("a")}, true)), QStringList{"a"});
        QCOMPARE(labelsOf(menu::submenuGroups({entry("a"), entry("b"), entry("c")}, true)), (QStringList{"a", "b,c"}));
        QCOMPARE(labelsOf(menu::submenuGroups({entry("a"), entry("b")}, false)), QStringList{"a,b"});
        // An empty list must give no groups at all, not one empty group, even when a split is
        // asked for.
        QVERIFY(menu::submenuGroups({}, true).isEmpty());
    }

    void panelOpensAtThePointerAndAvoidsTheEdges()
    {
        MenuWindow window;
        menu::showMenu(&window.widget, QPoint(10, 20), MenuSpec{});
        auto* panel = mainPanel();
        QVERIFY(panel);
        QCOMPARE(panel->boxSize(), QSize(248, 12));  // an empty menu: its insets only
        QCOMPARE(panel->boxGeometry().topLeft(), QPoint(12, 22));

        MenuSpec spec;
        spec.groups = {{entry("One"), entry("Two")}, {entry("Three")}};
        menu::showMenu(&window.widget, QPoint(780, 590), spec);
        panel = mainPanel();
        // Top inset, three rows of 34, one divider of 9, bottom inset: 6 + 102 + 9 + 6 = 123.
        QCOMPARE(panel->boxSize().height(), 6 + 3 * 34 + 9 + 6);
        QCOMPARE(panel->dividerCount(), 1);
        // Both edges are too close: the panel flips left to 780 - 248 - 2 = 530 and moves up to
        // 592 - 123 = 469.
        QCOMPARE(panel->boxGeometry().topLeft(), QPoint(780 - 248 - 2, 600 - 8 - panel->boxSize().height()));

        // The window grows: placed again.
        window.widget.resize(1200, 900);
        // The original pointer position is used again, not the corrected one: in the larger window
        // 780 + 2 and 590 + 2 both fit.
        QTRY_COMPARE(panel->boxGeometry().topLeft(), QPoint(782, 592));
    }

    // A menu grows to show its longest label whole, up to a bound; past it
    // the label is cut with an ellipsis.
    void panelGrowsToItsLongestLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("whole");
        QTest::newRow("short") << "Play" << true;
        QTest::newRow("german") << "Zur Warteschlange hinzufügen, als Nächstes" << true;
        QTest::newRow("beyond the bound")
            << "Ein Menüeintrag, der so lang ist, dass er selbst im breitesten Menü keinen Platz mehr findet" << false;
    }
    void panelGrowsToItsLongestLabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, whole);
        MenuWindow window(QSize(1280, 800));
        MenuSpec spec;
        MenuItem item = entry(label);
        // A child gives the row its chevron, whose room then counts towards the width that the
        // label needs.
        item.children = {entry("Child")};
        spec.groups = {{entry("One"), item}};
        menu::showMenu(&window.widget, QPoint(10, 20), spec);
        auto* panel = mainPanel();
        QVERIFY(panel);
        // The width for an uncut label: margin and inset on both sides, 20 + 10 before the label
        // and 16 + 8 after it. The label is measured with a limit of 1e6 so that it cannot wrap.
        const double needed = 2 * (MenuPanel::kRowMargin + MenuPanel::kRowInset) + 20 + 10 + 16 + 8 +
                              theme::tx(label, 14, theme::Ts().w(600)).sizeFor(1e6).width();
        QCOMPARE(panel->boxSize().width() >= needed, whole);
        // Clamped at both ends: a short label leaves the panel at its normal width, and one that
        // needs too much gets the maximum.
        QCOMPARE(panel->boxSize().width(),
                 whole ? std::max(int(MenuPanel::kWidth), int(std::ceil(needed))) : int(MenuPanel::kMaxWidth));
        // The row's hover fill spans the wider panel.
        QCOMPARE(panel->rowGeometry(1).width(), panel->boxSize().width());
        // The label is painted whole: ink reaches towards the chevron.
        clock_.advance(1000);
        QImage shot = panel->grab().toImage();
        // Row geometry shares the coordinates of the panel's own position, while the grabbed image
        // starts at the panel's corner, so that position is taken off.
        const QRect row = panel->rowGeometry(1).translated(-panel->pos());
        const int labelEnd = int(std::ceil(MenuPanel::kRowMargin + MenuPanel::kRowInset + 20 + 10 +
                                           theme::tx(label, 14, theme::Ts().w(600)).sizeFor(1e6).width()));
        if (!whole) return;
        bool inked = false;
        // Looks for light pixels in the last 12 px of the measured label. A label cut short would
        // leave that strip dark.
        for (int x = labelEnd - 12; x < labelEnd && !inked; ++x)
            for (int y = row.top() + 8; y < row.bottom() - 8 && !inked; ++y)
                inked = qGray(shot.pixel(row.left() + x, y)) > 150;
        QVERIFY(inked);
    }

    void headerAddsADividerBeforeTheFirstGroup()
    {
        MenuWindow window;
        MenuSpec spec;
        spec.title = QStringLiteral("Song title");
        spec.subtitle = QStringLiteral("Artist");
        spec.groups = {{entry("One")}, {entry("Two")}};
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        QVERIFY(mainPanel()->hasHeader());
        // One divider below the header and one between the two groups.
        QCOMPARE(mainPanel()->dividerCount(), 2);
    }

    void extraGroupsArriveLaterAndHideEntries()
    {
        MenuWindow window;
        auto extra = std::make_shared<cache::SharedResult<MenuExtra>>();
        MenuSpec spec;
        spec.groups = {
            {entry("Play", "play"), entry("Next", "next")}, {entry("Like", "like")}, {entry("Album", "album")}};
        spec.extra = extra;
        spec.extraAt = 1;
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        MenuPanel* panel = mainPanel();
        QCOMPARE(rowLabels(panel), (QStringList{"Play", "Next", "Like", "Album"}));
        QCOMPARE(panel->dividerCount(), 2);
        const int before = panel->boxSize().height();

        // The extras carry ids to hide as well as groups to add. "next" leaves its group with Play
        // in it, while "like" empties its own.
        extra->resolve(MenuExtra{{{entry("Star")}, {}}, {"like", "next"}});
        // The whole "Like" group goes with its divider; the empty extra group is dropped.
        QCOMPARE(rowLabels(panel), (QStringList{"Play", "Star", "Album"}));
        QCOMPARE(panel->dividerCount(), 2);
        // Four rows become three, two hidden and one added, while three groups remain, so the
        // height drops by exactly one row of 34.
        QCOMPARE(panel->boxSize().height(), before - 34);
    }

    void failingExtraChangesNothing()
    {
        MenuWindow window;
        auto extra = std::make_shared<cache::SharedResult<MenuExtra>>();
        MenuSpec spec;
        spec.groups = {{entry("Play", "play")}};
        spec.extra = extra;
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        extra->fail(std::make_exception_ptr(std::runtime_error("source failed")));
        QCOMPARE(rowLabels(mainPanel()), QStringList{"Play"});

        // A future that completes after its menu closed changes nothing either.
        auto late = std::make_shared<cache::SharedResult<MenuExtra>>();
        // The spec is reused with an unresolved result, then the menu is closed before that result
        // resolves, so the late answer arrives with no panel to change.
        spec.extra = late;
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        menu::closeMenu();
        late->resolve(MenuExtra{{{entry("Late")}}, {"play"}});
        QVERIFY(!menu::openMenu());
    }

    void submenusOpenOnHoverAndStayWhileThePointerTravels()
    {
        MenuWindow window;
        MenuSpec spec;
        spec.groups = {{withChildren("Artists", {entry("A")}), entry("Plain"),
                        withChildren("More", {entry("X"), entry("Y"), entry("Z")})}};
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        MenuPanel* panel = settledPanel();

        hoverRow(panel, 0);
        QCOMPARE(panel->openIndex(), std::optional<int>(0));
        MenuPanel* sub = panel->submenu();
        QVERIFY(sub);
        QCOMPARE(rowLabels(sub), QStringList{"A"});
        QCOMPARE(sub->dividerCount(), 0);  // one entry: no divider even with splitFirst
        const QRect row = panel->rowGeometry(0);
        // QRect::right() is the last pixel inside, hence the + 1 before the gap of 10. Rising by
        // the 6 px inset puts the submenu's first row level with the row that opened it.
        QCOMPARE(sub->boxGeometry().topLeft(), QPoint(row.right() + 1 + 10, row.top() - 6));

        // Leaving the panel keeps the submenu.
        hoverWidget(panel, false);
        QCOMPARE(panel->submenu(), sub);
        // Another row with a submenu replaces it; split into two groups.
        hoverRow(panel, 2);
        QCOMPARE(rowLabels(panel->submenu()), (QStringList{"X", "Y", "Z"}));
        QCOMPARE(panel->submenu()->dividerCount(), 1);
        // A row without a submenu closes it.
        hoverRow(panel, 1);
        QCOMPARE(panel->openIndex(), std::nullopt);
        QVERIFY(!panel->submenu());
    }

    void submenuNearTheRightEdgeOpensToTheLeft()
    {
        MenuWindow window;
        MenuSpec spec;
        spec.groups = {{withChildren("Artists", {entry("A"), entry("B")})}};
        menu::showMenu(&window.widget, QPoint(400, 580), spec);
        MenuPanel* panel = settledPanel();
        hoverRow(panel, 0);
        const QRect row = panel->rowGeometry(0);
        const QRect sub = panel->submenu()->boxGeometry();
        // To the right it would span 660 to 908 and pass 792, so its right edge ends 10 px left of
        // the row.
        QCOMPARE(sub.right() + 1, row.left() - 10);
        // The main panel is already moved up to 592 - 46 = 546. Starting level with it, the 89 px
        // submenu would end at 635, so it is moved up as well, to 503.
        QVERIFY(sub.bottom() < 600 - 8);
    }

    void lazySubmenusLoadOnceAndShowTheirState()
    {
        MenuWindow window;
        int calls = 0;
        auto pending = std::make_shared<cache::SharedResult<std::vector<MenuItem>>>();
        auto failing = std::make_shared<cache::SharedResult<std::vector<MenuItem>>>();
        MenuItem lazy = entry("Add to playlist");
        // Counts by reference, because the count is read after the menu has used the loader. The
        // result is captured by value, so each call would await the same one.
        lazy.loadChildren = [&calls, pending] {
            ++calls;
            return gatedChildren(pending);
        };
        MenuItem broken = entry("Broken");
        broken.loadChildren = [failing] { return gatedChildren(failing); };
        MenuSpec spec;
        spec.groups = {{lazy, broken, entry("Plain")}};
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        MenuPanel* panel = settledPanel();
        const AppLocalizations& l = AppLocalizations::of();

        hoverRow(panel, 0);
        QCOMPARE(rowLabels(panel->submenu()), QStringList{l.stateLoading()});
        // Resolving fills the submenu that is already open, without another hover. The submenu is
        // fetched anew for each check, as it need not be the same widget.
        pending->resolve({entry("New playlist"), entry("Road trip"), entry("Focus")});
        QCOMPARE(rowLabels(panel->submenu()), (QStringList{"New playlist", "Road trip", "Focus"}));
        QCOMPARE(panel->submenu()->dividerCount(), 1);

        hoverRow(panel, 1);
        QCOMPARE(rowLabels(panel->submenu()), QStringList{l.stateLoading()});
        failing->fail(std::make_exception_ptr(std::runtime_error("offline")));
        QCOMPARE(rowLabels(panel->submenu()), QStringList{l.stateCouldNotLoad()});
        // The row that reports the failure is a plain row and must not offer a submenu of its own.
        QVERIFY(!panel->submenu()->item(0).hasSubmenu());

        // Back to the first row: its entries are kept, not loaded again.
        hoverRow(panel, 2);
        hoverRow(panel, 0);
        QCOMPARE(rowLabels(panel->submenu()).size(), 3);
        QCOMPARE(calls, 1);
    }

    void choosingAnEntryClosesThenRuns()
    {
        MenuWindow window;
        QStringList log;
        MenuItem play = entry("Play");
        // Records whether a menu is still open at the moment the action runs, which proves that
        // closing comes first.
        play.onTap = [&] { log << (menu::openMenu() ? "open" : "closed"); };
        MenuSpec spec;
        spec.groups = {{play, withChildren("More", {entry("X")})}};
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        MenuPanel* panel = settledPanel();
        // A row with a submenu does nothing when clicked.
        clickRow(panel, 1);
        QVERIFY(menu::openMenu());
        clickRow(panel, 0);
        QCOMPARE(log, QStringList{"closed"});
        QVERIFY(!menu::openMenu());
    }

    void closingRules()
    {
        MenuWindow window;
        auto* beneath = new Tap(&window.widget);
        // Covers (650, 450), the point clicked below, and lies well clear of a menu opened at (10,
        // 10).
        beneath->setGeometry(600, 400, 100, 100);
        beneath->show();
        int taps = 0;
        beneath->setOnTap([&] { ++taps; });
        MenuSpec spec;
        spec.groups = {{entry("One")}};

        // Escape.
        menu::menuOwner().setValue(beneath);
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        QCOMPARE(menu::menuOwner().value(), nullptr);  // cleared when a menu opens
        menu::menuOwner().setValue(beneath);
        QWidget* layer = menu::openMenu();
        QVERIFY(layer->hasFocus());
        QTest::keyClick(layer, Qt::Key_Escape);
        QVERIFY(!menu::openMenu());
        QCOMPARE(menu::menuOwner().value(), nullptr);

        // A press outside the panel closes it and reaches nothing beneath.
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        // Sent to the window, not to a widget, so that Qt picks the receiver by position. Only
        // this way can the menu layer catch a press aimed at the tap area. The second click, with
        // no menu open, shows that the area does respond.
        QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, QPoint(650, 450));
        QVERIFY(!menu::openMenu());
        QCOMPARE(taps, 0);
        QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, QPoint(650, 450));
        QCOMPARE(taps, 1);

        // A press inside the panel's box keeps it open.
        menu::showMenu(&window.widget, QPoint(10, 10), spec);
        MenuPanel* panel = settledPanel();
        // 3 px down is still within the 6 px top inset, so the press hits the box but no row and
        // chooses nothing.
        const QPoint inside = panel->boxGeometry().topLeft() + QPoint(20, 3);
        QTest::mouseClick(window.widget.windowHandle(), Qt::LeftButton, {}, inside);
        QVERIFY(menu::openMenu());

        // A second menu closes the first at once, without animation.
        QPointer<QWidget> first = menu::openMenu();
        menu::showMenu(&window.widget, QPoint(200, 200), spec);
        QVERIFY(menu::openMenu() != first);
        // The old layer may be deleted already, which clears the QPointer, or merely hidden while
        // its deletion is pending. Both count as closed.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(OverlayHost::of(&window.widget)->kinds(), QList<OverlayHost::Kind>{OverlayHost::Kind::menu});
        menu::closeMenu();
        menu::closeMenu();  // safe when nothing is open
        QVERIFY(!menu::openMenu());
    }

private:
    // Submenus live in the same layer and are panels too. The main one is the one without a parent
    // panel. Returns null when no menu is open.
    MenuPanel* mainPanel() const
    {
        QWidget* layer = menu::openMenu();
        if (!layer) return nullptr;
        for (auto* panel : layer->findChildren<MenuPanel*>())
            if (!panel->parentPanel()) return panel;
        return nullptr;
    }
    // The main panel after its entry animation.
    MenuPanel* settledPanel()
    {
        clock_.advance(theme::menu_panel::enterMs);
        MenuPanel* panel = mainPanel();
        if (panel && panel->appear() != 1.0) qWarning("the panel's entry animation did not finish");
        return panel;
    }
    // Gives a point in the panel's own coordinates, as the mouse events below need, from row
    // geometry that includes the panel's position.
    static QPoint rowCentre(MenuPanel* panel, int index) { return panel->rowGeometry(index).center() - panel->pos(); }
    // Delivers the move straight to the panel and returns once it is handled, so a caller can
    // check the submenu on the next line without waiting.
    static void hoverRow(MenuPanel* panel, int index)
    {
        QMouseEvent move(QEvent::MouseMove, rowCentre(panel, index), panel->mapToGlobal(rowCentre(panel, index)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    }
    static void clickRow(MenuPanel* panel, int index)
    {
        QTest::mouseClick(panel, Qt::LeftButton, {}, rowCentre(panel, index));
    }

    motion::ManualClock clock_;
};

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
