/*
 * Checks which colour a control's states pick and how the shown colour moves when they change. The
 * table-driven test calls the static pick directly, with no widget or time involved. The second
 * test drives whole StateFill objects, whose time comes from a manual clock that init() installs
 * and cleanup() takes out, so a colour halfway through a change can be compared exactly.
 */
#include <QTest>

#include "ui/motion.h"
#include "ui/state_fill.h"

namespace {

// Greys ten apart keep midpoints whole: halfway from 10 to 20 is 15.
const QColor kRest(10, 10, 10);
const QColor kHover(20, 20, 20);
const QColor kPressed(30, 30, 30);
const QColor kSelected(40, 40, 40);
const QColor kDisabled(50, 50, 50);

}  // namespace

// Lets FillStates travel through the test table; the macro has to stand at global scope.
Q_DECLARE_METATYPE(FillStates)

class TestStateFill : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    // The first state that is on and has a colour decides: disabled, selected,
    // pressed, hovered; a state without a colour falls through to the next.
    void theFirstStateOnWithAColourDecides_data()
    {
        QTest::addColumn<bool>("withPressed");
        QTest::addColumn<bool>("withDisabled");
        QTest::addColumn<FillStates>("states");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("rest") << true << true << FillStates{} << kRest;
        QTest::newRow("hovered") << true << true << FillStates{.hovered = true} << kHover;
        QTest::newRow("pressed while hovered")
            << true << true << FillStates{.hovered = true, .pressed = true} << kPressed;
        QTest::newRow("pressed, no press colour")
            << false << true << FillStates{.hovered = true, .pressed = true} << kHover;
        // The press falls through and hover is off, so nothing is left but rest.
        QTest::newRow("pressed outside, no press colour") << false << true << FillStates{.pressed = true} << kRest;
        QTest::newRow("selected wins over press")
            << true << true << FillStates{.hovered = true, .pressed = true, .selected = true} << kSelected;
        QTest::newRow("disabled wins over all")
            << true << true << FillStates{.hovered = true, .selected = true, .disabled = true} << kDisabled;
        QTest::newRow("disabled, no disabled colour")
            << true << false << FillStates{.hovered = true, .disabled = true} << kHover;
    }
    void theFirstStateOnWithAColourDecides()
    {
        QFETCH(bool, withPressed);
        QFETCH(bool, withDisabled);
        QFETCH(FillStates, states);
        QFETCH(QColor, expected);
        // The pressed and disabled colours stay unset unless the row asks for them.
        StateColors colors{.rest = kRest, .hover = kHover, .selected = kSelected};
        if (withPressed) colors.pressed = kPressed;
        if (withDisabled) colors.disabled = kDisabled;
        QCOMPARE(StateFill::colorFor(colors, states), expected);
    }

    // State changes animate over the duration; new colours and jumps apply at once.
    void statesAnimateNewColoursJump()
    {
        QWidget owner;
        StateFill fill(&owner, {.rest = kRest, .hover = kHover}, 100, motion::Curve::linear());
        QCOMPARE(fill.value(), kRest);
        fill.follow({.hovered = true});
        // The target is the end colour at once, while value() still has to travel there.
        QCOMPARE(fill.target(), kHover);
        clock_.advance(50);
        QCOMPARE(fill.value(), QColor(15, 15, 15));
        clock_.advance(50);
        QCOMPARE(fill.value(), kHover);

        // Hover is still on, so its new colour shows without the clock moving.
        fill.setColors({.rest = kRest, .hover = kSelected});
        QCOMPARE(fill.value(), kSelected);
        fill.jumpTo({});
        QCOMPARE(fill.value(), kRest);

        // Without colours yet, the first ones show at once.
        StateFill empty(&owner, {}, 100);
        QVERIFY(!empty.value().isValid());
        // The hover is kept although there is no colour to show, so setColors() lands on hover,
        // not rest.
        empty.follow({.hovered = true});
        empty.setColors({.rest = kRest, .hover = kHover});
        QCOMPARE(empty.value(), kHover);
    }

private:
    motion::ManualClock clock_;
};

QTEST_MAIN(TestStateFill)
#include "tst_state_fill.moc"
