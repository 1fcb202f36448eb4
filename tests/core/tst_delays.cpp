/*
 * Checks that waits handed out by a delay owner end when their time is up, or early when the owner
 * is told to end them or is destroyed. A small coroutine awaits one wait and reports to counters
 * on the test's stack. The tests compare those counters with the owner's own tally of waits.
 */
#include <QElapsedTimer>
#include <QTest>

#include "core/delays.h"

using namespace std::chrono_literals;

namespace {

// How many waits ended, and how many frames of waiting coroutines exist.
struct Ends {
    int count = 0;
    int frames = 0;
};

// Sits in the coroutine frame, so its destructor also runs if the frame is destroyed while
// suspended; a leaked frame keeps the tally above zero.
struct Frame {
    Ends* ends;
    explicit Frame(Ends* e) : ends(e) { ++ends->frames; }
    ~Frame() { --ends->frames; }
};

QCoro::Task<void> waitOnce(async::Delays* delays, std::chrono::milliseconds delay, Ends* ends)
{
    const Frame frame(ends);
    QCoro::Task<void> sleep = delays->sleepFor(delay);
    co_await std::move(sleep);
    // Reached only by resuming after the wait, so a frame merely destroyed is not counted.
    ++ends->count;
}

}  // namespace

class TestDelays : public QObject {
    Q_OBJECT

private slots:
    void aWaitEndsAfterItsDelay()
    {
        async::Delays delays;
        Ends ends;
        QElapsedTimer clock;
        clock.start();
        waitOnce(&delays, 30ms, &ends);
        waitOnce(&delays, 0ms, &ends);
        QCOMPARE(delays.waiting(), 2);
        QCOMPARE(ends.count, 0);  // not even the one of no delay, before the event loop runs
        QTRY_COMPARE(ends.count, 2);
        QVERIFY(clock.elapsed() >= 25);
        QCOMPARE(ends.frames, 0);
        QCOMPARE(delays.waiting(), 0);
    }

    void theWaitsEndWithTheirOwner_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("endAll") << false;
        QTest::newRow("destroyed") << true;
    }
    void theWaitsEndWithTheirOwner()
    {
        QFETCH(bool, destroyed);
        auto delays = std::make_unique<async::Delays>();
        Ends ends;
        waitOnce(delays.get(), 1h, &ends);
        waitOnce(delays.get(), 1h, &ends);
        QCOMPARE(ends.frames, 2);

        if (destroyed) {
            delays.reset();
        } else {
            delays->endAll();
            QCOMPARE(delays->waiting(), 0);
            waitOnce(delays.get(), 1h, &ends);  // a wait after the end ends at once
        }
        // Two ended waits, plus the late one when the owner survives: 2 or 3.
        QCOMPARE(ends.count, destroyed ? 2 : 3);
        QCOMPARE(ends.frames, 0);
    }
};

QTEST_GUILESS_MAIN(TestDelays)
#include "tst_delays.moc"
