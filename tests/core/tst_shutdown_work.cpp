// Work held for the end of the program: counted until it ends, and waited for
// with a bound.
#include <QTest>
#include <QTimer>

#include "core/errors.h"
#include "core/shutdown_work.h"
#include "support/gate.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<void> passThen(Gate* gate, bool* finished, bool fail)
{
    co_await gate->pass();
    *finished = true;
    if (fail) throw StateError(QStringLiteral("close failed"));
}

}  // namespace

class TestShutdownWork : public QObject {
    Q_OBJECT

private slots:
    void drainWaitsForEveryHeldTask()
    {
        Gate first;
        Gate second;
        first.closed = second.closed = true;
        bool firstDone = false;
        bool secondDone = false;
        shutdown_work::hold(passThen(&first, &firstDone, false), QStringLiteral("test: "));
        shutdown_work::hold(passThen(&second, &secondDone, true), QStringLiteral("test: "));
        QCOMPARE(shutdown_work::pending(), 2);
        // Both are let through while the drain runs the event loop; the
        // failing one is only logged.
        QTimer::singleShot(0, &first, [&first] { first.open(); });
        QTimer::singleShot(0, &second, [&second] { second.open(); });
        QTest::ignoreMessage(QtWarningMsg, "test: Bad state: close failed");
        QVERIFY(shutdown_work::drain(30s));
        QVERIFY(firstDone);
        QVERIFY(secondDone);
        QCOMPARE(shutdown_work::pending(), 0);
    }

    void drainGivesUpAtItsBound()
    {
        QVERIFY(shutdown_work::drain(1ms));  // nothing held
        Gate stuck;
        stuck.closed = true;
        bool done = false;
        shutdown_work::hold(passThen(&stuck, &done, false), QStringLiteral("test: "));
        QVERIFY(!shutdown_work::drain(20ms));
        QCOMPARE(shutdown_work::pending(), 1);
        stuck.open();
        QTRY_VERIFY(done);
        QCOMPARE(shutdown_work::pending(), 0);
    }

    void workThatEndsAtOnceIsNotCounted()
    {
        Gate open;  // not closed: passes at once
        bool done = false;
        shutdown_work::hold(passThen(&open, &done, false), QStringLiteral("test: "));
        QVERIFY(done);
        QCOMPARE(shutdown_work::pending(), 0);
    }
};

QTEST_GUILESS_MAIN(TestShutdownWork)
#include "tst_shutdown_work.moc"
