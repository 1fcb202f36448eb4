/*
 * Drives a Scrubber with synthetic mouse, leave, ungrab and wheel events and compares the
 * fractions it hands to its callbacks with worked values. Bar hosts the widget in a shown window
 * and logs paints, scrubs and seeks in lists, so a test acts on the widget and then reads the
 * lists. A press or a drag move adds a scrub, while a seek is expected only when the drag ends.
 * Bar's callbacks capture its address, so it has to stay in place while the widget lives.
 */
#include <QTest>
#include <QWheelEvent>

#include "ui/scrubber.h"

namespace {

// A scrubber 200 px wide in a window with room around it, recording what it reports.
struct Bar {
    QWidget window;
    // Owned by the window as its child, so Bar never deletes it.
    Scrubber* scrubber = nullptr;
    QList<double> scrubs;
    QList<double> seeks;
    QList<QPair<std::optional<double>, bool>> built;  // (hover, dragging) of each paint

    Bar()
    {
        window.resize(400, 100);
        scrubber = new Scrubber([this](QPainter&, const QRectF&, std::optional<double> hover,
                                       bool dragging) { built << qMakePair(hover, dragging); },
                                [this](double f) { scrubs << f; }, [this](double f) { seeks << f; }, &window);
        // The fraction is x / 200 in the bar's own coordinates, and the 100 px on either side
        // leave space for pointer positions outside it.
        scrubber->setGeometry(100, 40, 200, 20);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

}  // namespace

class TestScrubber : public QObject {
    Q_OBJECT

private slots:
    void hoverFollowsThePointerAndClearsOnLeave()
    {
        Bar bar;
        QVERIFY(QTest::qWaitForWindowExposed(&bar.window));
        // 50 / 200 = 0.25. The move may arrive through the event loop, hence the retrying compare.
        QTest::mouseMove(bar.scrubber, QPoint(50, 10));
        QTRY_COMPARE(bar.scrubber->hover(), std::optional<double>(0.25));
        QVERIFY(bar.scrubs.isEmpty());
        // repaint() paints at once, so the last entry in built reflects the current hover.
        bar.scrubber->repaint();
        QCOMPARE(bar.built.last(), qMakePair(std::optional<double>(0.25), false));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar.scrubber, &leave);
        QCOMPARE(bar.scrubber->hover(), std::nullopt);
        QCOMPARE(bar.scrubber->cursor().shape(), Qt::PointingHandCursor);
    }

    void clickScrubsOnceAndSeeksThere()
    {
        Bar bar;
        QTest::mouseClick(bar.scrubber, Qt::LeftButton, {}, QPoint(150, 10));
        // The press scrubs, the release scrubs to the same place and seeks.
        QCOMPARE(bar.scrubs, (QList<double>{0.75, 0.75}));
        QCOMPARE(bar.seeks, QList<double>{0.75});
        QVERIFY(!bar.scrubber->dragging());
        // Hovering at the last fraction until the pointer moves or leaves.
        QCOMPARE(bar.scrubber->hover(), std::optional<double>(0.75));
    }

    void dragLeavingTheBarClampsAndSeeksOnRelease_data()
    {
        QTest::addColumn<int>("outsideX");
        QTest::addColumn<double>("clamped");
        // 260 / 200 = 1.3 is cut to 1.0, and -80 / 200 = -0.4 is raised to 0.0.
        QTest::newRow("past the right end") << 260 << 1.0;
        QTest::newRow("past the left end") << -80 << 0.0;
    }
    void dragLeavingTheBarClampsAndSeeksOnRelease()
    {
        QFETCH(int, outsideX);
        QFETCH(double, clamped);
        Bar bar;
        QTest::mousePress(bar.scrubber, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(bar.scrubber->dragging());
        QTest::mouseMove(bar.scrubber, QPoint(40, 10));
        // Waiting for the second scrub before moving again makes sure each move is reported by
        // itself. The press was the first: 100 / 200 = 0.5, then 40 / 200 = 0.2.
        QTRY_COMPARE(bar.scrubs.size(), 2);
        // y = 60 lies below the 20 px high bar, so the drag has to go on outside it vertically
        // too.
        QTest::mouseMove(bar.scrubber, QPoint(outsideX, 60));
        QTRY_COMPARE(bar.scrubs.size(), 3);
        QCOMPARE(bar.scrubs, (QList<double>{0.5, 0.2, clamped}));
        QVERIFY(bar.seeks.isEmpty());  // no seeking while dragging
        // Leaving during the drag keeps the hover.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar.scrubber, &leave);
        QCOMPARE(bar.scrubber->hover(), std::optional<double>(clamped));

        QTest::mouseRelease(bar.scrubber, Qt::LeftButton, {}, QPoint(outsideX, 60));
        QCOMPARE(bar.seeks, QList<double>{clamped});
        QVERIFY(!bar.scrubber->dragging());
    }

    void cancelledDragSeeksToTheLastFraction_data()
    {
        QTest::addColumn<int>("how");
        // The number picks how the drag ends: 0 calls cancel(), 1 sends UngrabMouse, 2 hides the
        // widget.
        QTest::newRow("cancel") << 0;
        QTest::newRow("grab lost") << 1;
        QTest::newRow("hidden") << 2;
    }
    void cancelledDragSeeksToTheLastFraction()
    {
        QFETCH(int, how);
        Bar bar;
        QTest::mousePress(bar.scrubber, Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(bar.scrubber, QPoint(60, 10));
        QTRY_COMPARE(bar.scrubs.size(), 2);
        if (how == 0) bar.scrubber->cancel();
        if (how == 1) {
            QEvent ungrab(QEvent::UngrabMouse);
            QApplication::sendEvent(bar.scrubber, &ungrab);
        }
        if (how == 2) bar.scrubber->hide();
        QVERIFY(!bar.scrubber->dragging());
        // The last move was to 60 / 200 = 0.3, and that is where the single seek goes.
        QCOMPARE(bar.seeks, QList<double>{0.3});
        // A release after the cancel does nothing more.
        QTest::mouseRelease(bar.scrubber, Qt::LeftButton, {}, QPoint(90, 10));
        // The release at x = 90 would be 0.45, so treating it as the end of a drag would add a
        // second entry.
        QCOMPARE(bar.seeks, QList<double>{0.3});
    }

    void otherButtonsAndTheWheelDoNothing()
    {
        Bar bar;
        QTest::mouseClick(bar.scrubber, Qt::RightButton, {}, QPoint(100, 10));
        QTest::mouseClick(bar.scrubber, Qt::MiddleButton, {}, QPoint(100, 10));
        QVERIFY(bar.scrubs.isEmpty());
        QVERIFY(bar.seeks.isEmpty());
        QVERIFY(!bar.scrubber->dragging());

        const QPointF at(100, 10);
        QWheelEvent wheel(at, bar.scrubber->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar.scrubber, &wheel);
        QVERIFY(wheel.isAccepted());  // taken, so nothing beneath scrolls
        QVERIFY(bar.scrubs.isEmpty());
    }

    // Dividing by a width of 0 would give NaN for x = 0, which a plain clamp lets through. The
    // sign of x decides instead: 5 gives 1.0, and -5 and 0 give 0.0.
    void zeroWidthBarStillGivesFractionsInRange()
    {
        QList<double> scrubs;
        Scrubber scrubber({}, [&](double f) { scrubs << f; }, {});
        scrubber.resize(0, 0);
        QCOMPARE(scrubber.fractionAt(5), 1.0);
        QCOMPARE(scrubber.fractionAt(-5), 0.0);
        QCOMPARE(scrubber.fractionAt(0), 0.0);
    }
};

QTEST_MAIN(TestScrubber)
#include "tst_scrubber.moc"
