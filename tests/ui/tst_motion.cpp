/*
 * Checks the timed values behind the interface and the scroll areas that have no bars, using a
 * clock that moves only when a test advances it. Each test starts an animation, moves the clock by
 * a fraction of its duration and compares the value with one worked out by hand. The clock is
 * shared by all tests and is not wound back between them, so the checks rely on elapsed time and
 * not on absolute time. The last test also needs a real exposed window, because it sends mouse and
 * wheel events.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "ui/motion.h"
#include "ui/no_bars.h"

// Animations step on a clock the test moves; nothing here sleeps.
class TestMotion : public QObject {
    Q_OBJECT

private slots:
    // Must run before a test creates a value, so that the animation is timed by clock_. cleanup()
    // takes the pointer away again, so the global clock setting does not outlast this object.
    void init() { motion::setClock(&clock_); }
    void cleanup() { motion::setClock(nullptr); }

    void curvesKeepTheirEnds_data()
    {
        // The column holds an index into the curves array of the test below, so the loop bound of
        // 5 and the array length must change together.
        QTest::addColumn<int>("which");
        for (int i = 0; i < 5; ++i) QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void curvesKeepTheirEnds()
    {
        QFETCH(int, which);
        const motion::Curve curves[] = {motion::Curve::linear(), motion::Curve::easeOutCubic(),
                                        motion::Curve::easeInCubic(), motion::Curve::easeInOut(),
                                        motion::Curve::easeOutQuart()};
        const motion::Curve& curve = curves[which];
        QCOMPARE(curve(0.0), 0.0);
        QCOMPARE(curve(1.0), 1.0);
        for (int i = 1; i < 100; ++i) QVERIFY(curve(i / 100.0) >= curve((i - 1) / 100.0));
    }

    void animatesOnTheClockAndStopsListening()
    {
        QWidget owner;
        int changes = 0;
        motion::AnimatedValue<double> value(&owner, 0.0, [&] { ++changes; });
        value.animateTo(100.0, 200, motion::Curve::linear());
        motion::Ticker* ticker = motion::Ticker::of(&owner);
        QCOMPARE(ticker->listenerCount(), 1);
        QCOMPARE(value.value(), 0.0);

        // 50 of 200 ms on a linear curve gives 25, and 150 ms gives 75. The third step reaches 250
        // ms, past the end, and the value must stop exactly at 100.
        clock_.advance(50);
        QCOMPARE(value.value(), 25.0);
        clock_.advance(100);
        QCOMPARE(value.value(), 75.0);
        clock_.advance(100);
        QCOMPARE(value.value(), 100.0);
        QVERIFY(!value.running());
        QVERIFY(!ticker->active());
        QCOMPARE(changes, 3);
        // A finished animation is not stepped any more.
        clock_.advance(100);
        QCOMPARE(changes, 3);
    }

    void retargetingStartsFromTheCurrentValue()
    {
        QWidget owner;
        motion::AnimatedValue<double> value(&owner, 0.0);
        value.animateTo(100.0, 100, motion::Curve::linear());
        clock_.advance(50);
        QCOMPARE(value.value(), 50.0);
        // The new run starts at 50, not at 0 or 100, so half of its 100 ms leads to 25.
        value.animateTo(0.0, 100, motion::Curve::linear());
        clock_.advance(50);
        QCOMPARE(value.value(), 25.0);
        // The same target again does not restart the animation.
        value.animateTo(0.0, 100, motion::Curve::linear());
        // A restart from 25 would stand at 12.5 here and still be running; the unchanged run is at
        // its full 100 ms and done.
        clock_.advance(50);
        QCOMPARE(value.value(), 0.0);
        QVERIFY(!value.running());
    }

    void springOvershootsAndSettles()
    {
        QWidget owner;
        motion::AnimatedValue<double> scale(&owner, 0.92);
        scale.animateTo(1.0, 220, SpringCurve{0.3});
        double peak = 0;
        // 22 steps of 10 ms cover exactly the 220 ms duration. The peak has to be sampled on the
        // way, since the value ends at exactly 1.0.
        for (int i = 0; i < 22; ++i) {
            clock_.advance(10);
            peak = std::max(peak, scale.value());
        }
        QVERIFY(peak > 1.0);
        QCOMPARE(scale.value(), 1.0);
        QVERIFY(!scale.running());
    }

    void interpolatesColoursPointsAndRects()
    {
        QWidget owner;
        motion::AnimatedValue<QColor> colour(&owner, QColor(0, 0, 0, 0));
        motion::AnimatedValue<QPointF> point(&owner, QPointF(0, 0));
        motion::AnimatedValue<QRectF> rect(&owner, QRectF(0, 0, 10, 10));
        colour.animateTo(QColor(200, 100, 50, 255), 100, motion::Curve::linear());
        point.animateTo(QPointF(10, -10), 100, motion::Curve::linear());
        rect.animateTo(QRectF(10, 10, 30, 10), 100, motion::Curve::linear());
        clock_.advance(50);
        QCOMPARE(colour.value().red(), 100);
        // Halfway to 255 is 127.5, which is expected to round up to 128.
        QCOMPARE(colour.value().alpha(), 128);
        QCOMPARE(point.value(), QPointF(5, -5));
        QCOMPARE(rect.value(), QRectF(5, 5, 20, 10));
        // An overshooting curve keeps colour channels in range.
        colour.set(QColor(250, 250, 250));
        colour.animateTo(QColor(255, 255, 255), 100, SpringCurve{0.9});
        for (int i = 0; i < 10; ++i) {
            clock_.advance(10);
            // QColor becomes invalid when built from a channel outside 0 to 255, so isValid()
            // would expose an overshoot past 255.
            QVERIFY(colour.value().isValid());
        }
    }

    void aDestroyedValueLeavesTheTicker()
    {
        QWidget owner;
        motion::Ticker* ticker = motion::Ticker::of(&owner);
        {
            // The inner scope destroys the value in mid-animation while its owner and the ticker
            // live on.
            motion::AnimatedValue<double> value(&owner, 0.0);
            value.animateTo(1.0, 100);
            QVERIFY(ticker->active());
        }
        QVERIFY(!ticker->active());
        clock_.advance(50);  // nothing dangling is called
    }

    void scrollAreasHaveNoBarsAndScrollByWheelAndAnimation()
    {
        QScrollArea area;
        auto* content = new QWidget;
        content->setFixedSize(200, 2000);
        area.setWidget(content);
        area.resize(200, 300);
        theme::NoBars* bars = theme::NoBars::apply(&area);
        QCOMPARE(theme::NoBars::apply(&area), bars);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QScrollBar* bar = area.verticalScrollBar();

        // A mouse drag does not scroll.
        QTest::mousePress(area.viewport(), Qt::LeftButton, {}, QPoint(100, 250));
        QTest::mouseMove(area.viewport(), QPoint(100, 50));
        QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(bar->value(), 0);

        // The wheel does, and never past the ends.
        QWheelEvent down(QPointF(100, 100), area.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &down);
        QVERIFY(bar->value() > 0);
        // 12000 is a hundred notches of 120, far more than the single notch scrolled down, so the
        // bar has to stop at 0.
        QWheelEvent up(QPointF(100, 100), area.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 12000),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &up);
        QCOMPARE(bar->value(), 0);

        bars->animateTo(900);
        clock_.advance(150);
        QVERIFY(bar->value() > 0 && bar->value() < 900);
        clock_.advance(200);
        QCOMPARE(bar->value(), 900);
        bars->animateTo(100000);
        clock_.advance(400);
        QCOMPARE(bar->value(), bar->maximum());
    }

private:
    motion::ManualClock clock_;
};

// A class with Q_OBJECT that is defined in a .cpp file needs its generated .moc included after it,
// or the meta-object code is not linked.
QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
