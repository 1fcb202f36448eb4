/*
 * Runs modal layers inside a real 800 x 600 window and checks how they open, replace one another,
 * close and animate. Each test builds its own window, shows one or more probe layers in it, sends
 * input straight to a layer, then compares what the layer, its callbacks and the window's overlay
 * host report. A manual clock is installed before each test and removed after it, so the entrance
 * moves on only when a test advances it.
 */
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include "ui/modal_layer.h"
#include "ui/motion.h"
#include "ui/overlay_host.h"

namespace {

// A layer with a 200 x 100 card in the middle that counts what it hears.
class ProbeLayer : public ModalLayer {
public:
    explicit ProbeLayer(OverlayHost::Kind kind, int* replacedCount = nullptr)
        : ModalLayer(kind, {QColor(0, 0, 0, 160), 20, {}, 200}), replacedCount_(replacedCount)
    {
        card_ = new QWidget(this);
        card_->resize(200, 100);
        setCard(card_);
    }

    QWidget* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // In the 800 x 600 window this puts the card at (300, 250), which the barrier test checks
        // and its press points rely on.
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    }
    void replaced() override
    {
        // The counter is optional, so a layer made without one ignores being replaced.
        if (replacedCount_) ++*replacedCount_;
    }

private:
    QWidget* card_;
    int* replacedCount_;
};

struct LayerWindow {
    QWidget widget;
    LayerWindow()
    {
        // The size is fixed because the barrier test uses literal points and card coordinates.
        widget.resize(800, 600);
        widget.show();
        (void)QTest::qWaitForWindowExposed(&widget);
    }
    OverlayHost* host() { return OverlayHost::of(&widget); }
};

// The Escape test needs both flags: focus so that the layer gets the keyboard, escape so that the
// key closes it.
OverlayHost::Options focused()
{
    OverlayHost::Options options;
    options.focus = true;
    options.escape = true;
    return options;
}

}  // namespace

// Lets the kind travel through test data columns and QFETCH; it has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(OverlayHost::Kind)

class TestModalLayer : public QObject {
    Q_OBJECT

private slots:
    void init() { motion::setClock(&clock_); }
    void cleanup()
    {
        motion::setClock(nullptr);
        // One turn of the event loop lets pending events and deferred deletions finish before the
        // next test starts.
        QTest::qWait(0);
    }

    // The rows pair each kind with a different one, and over the three rows every kind appears
    // once in each column.
    void kinds_data()
    {
        QTest::addColumn<OverlayHost::Kind>("kind");
        QTest::addColumn<OverlayHost::Kind>("other");
        QTest::newRow("dialog card") << OverlayHost::Kind::dialog << OverlayHost::Kind::action;
        QTest::newRow("plug-in dialog") << OverlayHost::Kind::pluginDialog << OverlayHost::Kind::dialog;
        QTest::newRow("action dialog") << OverlayHost::Kind::action << OverlayHost::Kind::pluginDialog;
    }

    // One layer of a kind is open at a time: a newer one removes the open one
    // at once (which hears it), and leaves a layer of another kind alone.
    void oneOpenLayerOfEachKind_data() { kinds_data(); }
    void oneOpenLayerOfEachKind()
    {
        QFETCH(OverlayHost::Kind, kind);
        QFETCH(OverlayHost::Kind, other);
        LayerWindow window;
        int firstReplaced = 0;
        // A guarded pointer, because replacement may delete the layer; the later check accepts
        // either a deleted layer or a hidden one.
        QPointer<ProbeLayer> first = new ProbeLayer(kind, &firstReplaced);
        first->showIn(&window.widget, focused());
        auto* beside = new ProbeLayer(other);
        beside->showIn(&window.widget, focused());
        QCOMPARE(ModalLayer::openLayer(kind), first.data());
        QVERIFY(first->isOpen());
        QCOMPARE(first->geometry(), window.widget.rect());

        auto* second = new ProbeLayer(kind);
        second->showIn(&window.widget, focused());
        QCOMPARE(firstReplaced, 1);
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(ModalLayer::openLayer(kind), second);
        QCOMPARE(window.host()->entry(kind), second);
        QCOMPARE(ModalLayer::openLayer(other), beside);
        QCOMPARE(window.host()->entry(other), beside);

        // Closing the second layer while the other kind is still open shows that only its own slot
        // is emptied.
        second->close();
        QVERIFY(!ModalLayer::openLayer(kind));
        QVERIFY(!window.host()->entry(kind));
        QCOMPARE(ModalLayer::openLayer(other), beside);
        beside->close();
        QVERIFY(window.host()->isEmpty());
    }

    // Escape removes the layer through the overlay; it is no longer open and
    // the caller's onClosed runs once.
    void escapeLeavesNoOpenLayer_data() { kinds_data(); }
    void escapeLeavesNoOpenLayer()
    {
        QFETCH(OverlayHost::Kind, kind);
        LayerWindow window;
        int closed = 0;
        OverlayHost::Options options = focused();
        options.onClosed = [&closed] { ++closed; };
        auto* layer = new ProbeLayer(kind);
        layer->showIn(&window.widget, options);
        // Focus may arrive only after some events have run, so this polls for it before the key is
        // sent.
        QTRY_VERIFY(layer->hasFocus());
        QTest::keyClick(layer, Qt::Key_Escape);
        QCOMPARE(closed, 1);
        QVERIFY(!ModalLayer::openLayer(kind));
        QVERIFY(window.host()->isEmpty());
    }

    // Only a press and a release both on the barrier dismiss; wheel turns
    // stop at the layer.
    void barrierTapAndWheel_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("dismisses");
        // Press and release differ by two pixels here, so a tap need not end exactly where it
        // began.
        QTest::newRow("tap on the barrier") << QPoint(10, 10) << QPoint(12, 12) << true;
        // The card covers x 300 to 499 and y 250 to 349, so (400, 300) is inside it and (10, 10)
        // is on the barrier.
        QTest::newRow("tap on the card") << QPoint(400, 300) << QPoint(400, 300) << false;
        QTest::newRow("from the card out") << QPoint(400, 300) << QPoint(10, 10) << false;
        QTest::newRow("from the barrier in") << QPoint(10, 10) << QPoint(400, 300) << false;
    }
    void barrierTapAndWheel()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(bool, dismisses);
        LayerWindow window;
        auto* layer = new ProbeLayer(OverlayHost::Kind::dialog);
        int taps = 0;
        layer->setOnBarrierTap([&taps] { ++taps; });
        layer->showIn(&window.widget, focused());
        QCOMPARE(layer->card()->geometry(), QRect(300, 250, 200, 100));
        // Both events go to the layer itself, even for points over the card, so the position alone
        // must decide whether it was a tap.
        QTest::mousePress(layer, Qt::LeftButton, {}, press);
        QTest::mouseRelease(layer, Qt::LeftButton, {}, release);
        QCOMPARE(taps, dismisses ? 1 : 0);

        QWheelEvent wheel(QPointF(10, 10), layer->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A new event starts out accepted; clearing the flag first keeps the check below from
        // passing on that default.
        wheel.ignore();
        QApplication::sendEvent(layer, &wheel);
        QVERIFY(wheel.isAccepted());
        layer->close();
    }

    // The card comes in as the layer first shows, over the layer's time.
    void entranceRunsOnceOverItsTime()
    {
        LayerWindow window;
        auto* layer = new ProbeLayer(OverlayHost::Kind::action);
        layer->showIn(&window.widget, focused());
        QCOMPARE(layer->entrance(), 0.0);
        // Two steps of 100 add up to the 200 given to the base constructor: the first must land
        // strictly between 0 and 1, the second exactly on 1.
        clock_.advance(100);
        QVERIFY(layer->entrance() > 0.0 && layer->entrance() < 1.0);
        clock_.advance(100);
        QCOMPARE(layer->entrance(), 1.0);
        // The clock stands still across hide and show, so an entrance that started again would
        // read 0 here.
        layer->hide();
        layer->show();
        QCOMPARE(layer->entrance(), 1.0);
        layer->close();
    }

private:
    motion::ManualClock clock_;
};

// Supplies the main function with a QApplication, which widgets need; the moc include follows
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestModalLayer)
#include "tst_modal_layer.moc"
