#include <QCoroTimer>
#include <QTest>

#include "core/async.h"
#include "core/errors.h"

using namespace std::chrono_literals;

namespace {

// Coroutine parameters are copied into the frame, unlike lambda captures,
// which die with the closure at the end of the calling expression.
QCoro::Task<void> failLater(bool* finished)
{
    co_await QCoro::sleepFor(10ms);
    *finished = true;
    throw StateError(QStringLiteral("boom"));
}

QCoro::Task<void> count(int* runs)
{
    ++*runs;
    co_return;
}

}  // namespace

class TestAsync : public QObject {
    Q_OBJECT

private slots:
    void failureAfterSuspensionIsLoggedWithPrefix()
    {
        bool finished = false;
        QTest::ignoreMessage(QtWarningMsg, "area: Bad state: boom");
        async::start(failLater(&finished), QStringLiteral("area: "));
        QVERIFY(!finished);  // started, not awaited
        QTRY_VERIFY(finished);
        QTest::qWait(20);
    }

    void successLogsNothing()
    {
        int runs = 0;
        async::start(count(&runs), QStringLiteral("area: "));
        QCOMPARE(runs, 1);
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
