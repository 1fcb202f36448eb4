/*
 * Checks the sizes, colours, animations and tap callbacks of tags, pills, badges, text tabs and
 * the toggle. Animation time comes from a manual clock that init() installs before each test, so a
 * test changes a state, advances the clock and then reads the resulting value. Selection and
 * toggle value belong to the owner: a tap only reports a wish through the callback, and the
 * control changes once the setter is called. Painted results are read from images of the widget
 * drawn by itself.
 */
#include <QAccessible>
#include <QTest>

#include "support/widget_input.h"
#include "ui/cover_pill.h"
#include "ui/motion.h"
#include "ui/tag_badge.h"
#include "ui/text_tab.h"
#include "ui/text_tabs.h"
#include "ui/theme.h"
#include "ui/theme_tokens.h"
#include "ui/toggle.h"

namespace {

// The widget drawn alone on a transparent image (no window background).

QRgb pixel(QWidget* widget, QPoint at) { return drawn(widget).pixel(at); }

}  // namespace

class TestSmallControls : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The clock has to be in place before a test builds its widgets, so that their animations
        // run on it and not on real time.
        motion::setClock(&clock_);
        // Undoes the theme choice of an earlier test, since badgeFillsWithTheAccentOrWhite()
        // applies another one and leaves it set.
        theme::apply(0);
    }
    // Takes back the pointer to clock_, which lives only as long as this test object.
    void cleanup() { motion::setClock(nullptr); }

    // A tag or pill fills by state: hover and press animate, selected wins.
    void chipFills_data()
    {
        QTest::addColumn<bool>("pill");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("rest");
        QTest::addColumn<QColor>("hovered");
        QTest::addColumn<QColor>("pressed");
        const QColor light = QColor::fromRgba(0xFFF7F7F8);
        // A pressed tag keeps its hover fill, whereas a pressed pill drops to 0.04, below its
        // resting 0.08. Selected rows hold one colour in all three states.
        QTest::newRow("tag") << false << false << theme::wa(0.08) << theme::wa(0.20) << theme::wa(0.20);
        QTest::newRow("tag selected") << false << true << light << light << light;
        QTest::newRow("pill") << true << false << theme::wa(0.08) << theme::wa(0.12) << theme::wa(0.04);
        QTest::newRow("pill selected") << true << true << light << light << light;
    }
    void chipFills()
    {
        QFETCH(bool, pill);
        QFETCH(bool, selected);
        QFETCH(QColor, rest);
        QFETCH(QColor, hovered);
        QFETCH(QColor, pressed);
        QWidget window;
        window.resize(300, 100);
        int taps = 0;
        // Both kinds are handled as Tap for input and geometry. The two constructors take the
        // callback and the selected flag in opposite order.
        Tap* chip = pill ? static_cast<Tap*>(new CoverPill(
                               QStringLiteral("Albums"), QStringLiteral("12"), selected, [&] { ++taps; }, &window))
                         : static_cast<Tap*>(new UiTag(
                               QStringLiteral("Jazz"), [&] { ++taps; }, selected, &window));
        chip->setGeometry(QRect(QPoint(10, 10), chip->sizeHint()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The cast back relies on the pill flag, which must match the type created above.
        const auto fill = [&] {
            return pill ? static_cast<CoverPill*>(chip)->fill() : static_cast<UiTag*>(chip)->fill();
        };
        const int duration = pill ? theme::cover_pill::fillMs : theme::tag::fillMs;
        QCOMPARE(fill(), rest);
        QCOMPARE(chip->height(), pill ? 40 : 28);

        hover(chip, true, QPointF(2, 2));
        clock_.advance(duration / 2);
        // Halfway through, the fill must equal neither end. Selected rows are skipped because
        // their two ends are the same colour.
        if (hovered != rest) QVERIFY(fill() != rest && fill() != hovered);  // on its way
        // One and a half durations have now passed, so the fade is over and an exact compare
        // holds.
        clock_.advance(duration);
        QCOMPARE(fill(), hovered);

        QTest::mousePress(chip, Qt::LeftButton, {}, QPoint(5, 5));
        clock_.advance(theme::timing::pressMs);
        QCOMPARE(fill(), pressed);
        // Shrinks to 0.95 while pressed, whether selected or not.
        const double scale = 0.95;
        // The scale is read for tags only; the pill rows check no scale.
        if (!pill) QCOMPARE(static_cast<UiTag*>(chip)->scale(), scale);
        QTest::mouseRelease(chip, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(taps, 1);
        QCOMPARE(chip->cursor().shape(), Qt::PointingHandCursor);
    }

    void chipsTakeTheirNaturalWidth()
    {
        UiTag shortTag(QStringLiteral("Pop"), {});
        UiTag longTag(QStringLiteral("Progressive rock"), {});
        QVERIFY(longTag.sizeHint().width() > shortTag.sizeHint().width());
        QVERIFY(shortTag.sizeHint().width() > 2 * UiTag::kInset);

        CoverPill bare(QStringLiteral("Albums"), std::nullopt, false, {});
        CoverPill counted(QStringLiteral("Albums"), QStringLiteral("128"), false, {});
        // The difference must exceed the gap alone, which shows that the digits get room of their
        // own.
        QVERIFY(counted.sizeHint().width() > bare.sizeHint().width() + CoverPill::kGap);
        QCOMPARE(bare.sizeHint().height(), 40);

        UiBadge badge(QStringLiteral("Local"));
        QCOMPARE(badge.sizeHint().height(), 20);
        QVERIFY(badge.sizeHint().width() > 2 * UiBadge::kInset);
    }

    // A pill at rest is copied from a kept picture: a change of its count,
    // label or selection shows as a pill made with it shows.
    void aPillAtRestShowsEachChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("count") << QStringLiteral("count");
        QTest::newRow("label") << QStringLiteral("label");
        QTest::newRow("selection") << QStringLiteral("selection");
    }
    void aPillAtRestShowsEachChange()
    {
        QFETCH(QString, change);
        const auto made = [](const QString& label, const QString& count, bool selected) {
            auto* pill = new CoverPill(label, count, selected, {});
            // The common minimum of 140 x 40 keeps the images the same size after a label change,
            // as long as the labels fit in it. Images of different sizes would never compare
            // equal.
            pill->resize(pill->sizeHint().expandedTo(QSize(140, 40)));
            return pill;
        };
        std::unique_ptr<CoverPill> pill(made(QStringLiteral("Albums"), QStringLiteral("12"), false));
        // Drawing before the change gives the pill a picture to keep, so a stale copy would show
        // up in the later compare. The second drawing must match the first.
        const QImage before = drawn(pill.get());
        QCOMPARE(drawn(pill.get()), before);
        std::unique_ptr<CoverPill> expected;
        if (change == QLatin1String("count")) {
            pill->setCount(QStringLiteral("13"));
            expected.reset(made(QStringLiteral("Albums"), QStringLiteral("13"), false));
        } else if (change == QLatin1String("label")) {
            pill->setLabel(QStringLiteral("Artists"));
            expected.reset(made(QStringLiteral("Artists"), QStringLiteral("12"), false));
        } else {
            pill->setSelected(true);
            expected.reset(made(QStringLiteral("Albums"), QStringLiteral("12"), true));
        }
        // The fill eases over to its new colour.
        clock_.advance(1000);
        QTRY_COMPARE(pill->fill(), expected->fill());
        const QImage after = drawn(pill.get());
        // Without this check the test could pass on a change that has no visible effect.
        QVERIFY(after != before);
        QCOMPARE(after, drawn(expected.get()));
    }

    void badgeFillsWithTheAccentOrWhite()
    {
        theme::apply(2);
        UiBadge accent(QStringLiteral("HQ"), true);
        accent.resize(accent.sizeHint());
        UiBadge plain(QStringLiteral("HQ"), false);
        plain.resize(plain.sizeHint());
        // Probe the middle of the left inset, away from the text.
        const QPoint probe(3, 10);
        // QColor built from a QRgb ignores alpha, so this compares red, green and blue only. The
        // plain badge is translucent, so there the alpha is what gets compared.
        QCOMPARE(QColor(pixel(&accent, probe)), QColor(theme::kSwatches[2]));
        QCOMPARE(QColor::fromRgba(pixel(&plain, probe)).alpha(), theme::wa(0.12).alpha());
    }

    void textTabsSelectAndAnimateTheUnderline()
    {
        QWidget window;
        window.resize(400, 100);
        QList<int> picked;
        auto* tabs = new TextTabs(
            {QStringLiteral("Songs"), QStringLiteral("Albums"), QStringLiteral("Artists")}, 0,
            [&](int i) { picked << i; }, &window);
        tabs->resize(tabs->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QList<TextTab*>& tab = tabs->tabs();
        QCOMPARE(tab.size(), 3);
        // QRect::right() is x + width - 1, hence the extra 1. A first tab 50 wide at x = 0 has
        // right() = 49, and with the next tab at 70 the gap is 70 - 49 - 1 = 20.
        QCOMPARE(tab[1]->x() - tab[0]->geometry().right() - 1, 20);
        QCOMPARE(tab[0]->width(), tab[0]->sizeHint().width());
        QCOMPARE(tabs->sizeHint().width(), tab[2]->geometry().right() + 1);

        // With no position given, the click lands in the middle of the tab.
        QTest::mouseClick(tab[2], Qt::LeftButton);
        QCOMPARE(picked, QList<int>{2});
        // The owner decides: nothing moves until it passes the index back.
        QCOMPARE(tab[0]->underlineOpacity(), 1.0);
        tabs->setSelected(2);
        clock_.advance(theme::text_tab::underlineMs / 2);
        // Half the duration in, the new underline must be partly visible, which rules out a jump.
        QVERIFY(tab[2]->underlineOpacity() > 0 && tab[2]->underlineOpacity() < 1);
        clock_.advance(theme::text_tab::underlineMs);
        QCOMPARE(tab[2]->underlineOpacity(), 1.0);
        QCOMPARE(tab[0]->underlineOpacity(), 0.0);
        QCOMPARE(tab[2]->labelColor(), QColor::fromRgba(0xFFF7F7F8));

        hover(tab[1], true, QPointF(2, 2));
        clock_.advance(theme::text_tab::labelMs);
        QCOMPARE(tab[1]->labelColor(), QColor::fromRgba(0xFFA1A1AA));
        hover(tab[1], false);
        clock_.advance(theme::text_tab::labelMs);
        QCOMPARE(tab[1]->labelColor(), QColor::fromRgba(0xFF85858F));
    }

    void textTabsOutOfRangeShowNoSelection_data()
    {
        QTest::addColumn<int>("selected");
        // With three tabs the valid indexes are 0 to 2, so 3 is the first one past the end.
        QTest::newRow("past the end") << 3;
        QTest::newRow("negative") << -1;
    }
    void textTabsOutOfRangeShowNoSelection()
    {
        QFETCH(int, selected);
        TextTabs tabs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, selected, {});
        // The clock is not advanced here: the tabs must start unselected, not fade to it.
        for (TextTab* tab : tabs.tabs()) {
            QVERIFY(!tab->selected());
            QCOMPARE(tab->underlineOpacity(), 0.0);
            QCOMPARE(tab->labelColor(), QColor::fromRgba(0xFF85858F));
        }
        // And the underline never paints: the strip under the labels stays empty.
        tabs.resize(tabs.sizeHint());
        const QImage image = drawn(&tabs);
        for (int x = 0; x < image.width(); ++x) QCOMPARE(qAlpha(image.pixel(x, image.height() - 1)), 0);
    }

    void toggleAsksItsOwnerAndMovesWithTheSpring()
    {
        QWidget window;
        window.resize(200, 100);
        QList<bool> asked;
        auto* toggle = new Toggle(
            false, [&](bool v) { asked << v; }, &window);
        toggle->move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(toggle->size(), QSize(44, 26));
        QCOMPARE(toggle->position(), 0.0);
        // The knob is 20 px with a 3 px margin: 3 + 20 + 3 = 26, the height of the switch.
        QCOMPARE(toggle->knobRect(), QRectF(3, 3, 20, 20));

        // Pressed and held: the wider knob.
        QTest::mousePress(toggle, Qt::LeftButton, {}, QPoint(10, 10));
        clock_.advance(theme::toggle::knobMs);
        QCOMPARE(toggle->knobWidth(), 24.0);
        // The knob widens to the right, and its left edge stays at 3.
        QCOMPARE(toggle->knobRect(), QRectF(3, 3, 24, 20));
        QTest::mouseRelease(toggle, Qt::LeftButton, {}, QPoint(10, 10));
        clock_.advance(theme::toggle::knobMs);
        QCOMPARE(toggle->knobWidth(), 20.0);

        // The tap asked for "on", but no owner passed it back: the switch stays.
        QCOMPARE(asked, QList<bool>{true});
        // Gives a wrongly started move the time to show before the position is checked.
        clock_.advance(theme::toggle::moveMs);
        QVERIFY(!toggle->value());
        QCOMPARE(toggle->position(), 0.0);
        // The same node is queried again after setValue(), so its state must follow the toggle and
        // not be a snapshot.
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(toggle);
        QCOMPARE(node->role(), QAccessible::CheckBox);
        QVERIFY(!node->state().checked);

        toggle->setValue(true);
        QVERIFY(node->state().checked);
        double peak = 0;
        // Small steps are needed to catch the overshoot, because one jump to the end would show
        // only the final 1.0.
        for (int t = 0; t < theme::toggle::moveMs; t += 16) {
            clock_.advance(16);
            peak = std::max(peak, toggle->position());
        }
        clock_.advance(theme::toggle::moveMs);
        QCOMPARE(toggle->position(), 1.0);
        QVERIFY(peak > 1.0);  // the knob overshoots with the spring
        // When on, the knob sits against the right margin: 44 - 3 - 20 = 21.
        QCOMPARE(toggle->knobRect(), QRectF(21, 3, 20, 20));
        // The track is the accent colour when on.
        QCOMPARE(QColor(pixel(toggle, QPoint(8, 13))), theme::accent);
    }

    void toggleStartsAtItsValueBeforeItIsDrawn()
    {
        Toggle toggle(false, {});
        // No clock advance follows, so before the first drawing a new value has to apply at once
        // instead of animating.
        toggle.setValue(true);
        QCOMPARE(toggle.position(), 1.0);
        Toggle on(true, {});
        QCOMPARE(on.position(), 1.0);
        QCOMPARE(on.knobRect(), QRectF(21, 3, 20, 20));
    }

private:
    // Shared by all tests and never rewound, so tests rely only on how far they advance it.
    motion::ManualClock clock_;
};

QTEST_MAIN(TestSmallControls)
#include "tst_small_controls.moc"
