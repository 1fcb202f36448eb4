#include <QMouseEvent>
#include <QRegion>
#include <QTest>

#include "journeys/journey_input.h"

// The journeys' pointer reaches only what the window shows on top: a step
// must fail rather than click a control that another view hides.

namespace {

// Counts the presses and releases it gets.
class ReachProbe : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;
    int heldMoves = 0;
    QPoint released;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent* event) override { heldMoves += event->buttons() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        ++releases;
        released = event->position().toPoint();
    }
};

// A window with a target (0,0 100x100), a child inside it (10,10 20x20) and
// a cover over the target's right half (50,0 50x100), shown in a way each
// row chooses.
struct ReachWindow {
    QWidget window;
    ReachProbe* target = new ReachProbe(&window);
    ReachProbe* child = new ReachProbe(target);
    ReachProbe* cover = new ReachProbe(&window);

    ReachWindow()
    {
        window.resize(200, 120);
        target->setGeometry(0, 0, 100, 100);
        child->setGeometry(10, 10, 20, 20);
        cover->setGeometry(50, 0, 50, 100);
    }
};

}  // namespace

class TestPointerReach : public QObject {
    Q_OBJECT

private slots:
    void reachesOnlyWhatShowsOnTop_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("beside the cover") << "shown" << QPoint(25, 60) << true;
        QTest::newRow("under the cover") << "shown" << QPoint(75, 60) << false;
        QTest::newRow("under a cover the pointer passes through") << "transparent" << QPoint(75, 60) << true;
        QTest::newRow("under the part a mask leaves out") << "masked" << QPoint(75, 80) << true;
        QTest::newRow("under the part a mask keeps") << "masked" << QPoint(75, 20) << false;
        QTest::newRow("under a hidden cover") << "hidden" << QPoint(75, 60) << true;
        QTest::newRow("on a child of the target") << "shown" << QPoint(15, 15) << true;
        QTest::newRow("outside the window") << "shown" << QPoint(-5, 60) << false;
    }

    void reachesOnlyWhatShowsOnTop()
    {
        QFETCH(QString, cover);
        QFETCH(QPoint, at);
        QFETCH(bool, reaches);

        ReachWindow w;
        if (cover == QLatin1String("transparent")) w.cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (cover == QLatin1String("masked")) w.cover->setMask(QRegion(0, 0, 50, 50));
        if (cover == QLatin1String("hidden")) w.cover->hide();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));

        QCOMPARE(journey::reaches(w.target, at), reaches);
        QCOMPARE(journey::clickOn(w.target, at), reaches);
        // A click that reaches lands on the deepest widget there, once; one
        // that does not reach presses nothing at all.
        const bool onChild = w.child->geometry().contains(at);
        QCOMPARE(w.child->presses + w.child->releases, reaches && onChild ? 2 : 0);
        QCOMPARE(w.target->presses + w.target->releases, reaches && !onChild ? 2 : 0);
        QCOMPARE(w.cover->presses, 0);
    }

    // A drag goes to the view under its start with the button held, as a
    // grab keeps it, over the view beside it, and ends where it stopped.
    void aDragStaysWithTheViewItStartedOn()
    {
        ReachWindow w;
        w.cover->hide();
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(journey::dragOn(w.target, QPoint(40, 60), QPoint(160, 60), 4));
        QCOMPARE(w.target->presses, 1);
        QCOMPARE(w.target->heldMoves, 4);
        QCOMPARE(w.target->releases, 1);
        QCOMPARE(w.target->released, QPoint(160, 60));
        QCOMPARE(w.cover->presses + w.cover->heldMoves, 0);
    }
};

QTEST_MAIN(TestPointerReach)
#include "tst_pointer_reach.moc"
