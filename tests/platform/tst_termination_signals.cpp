#include <QTest>
#include <csignal>

#include "platform/termination_signals.h"

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void signalsReachTheMainLoopUntilTheContextGoes()
    {
        int requests = 0;
        auto context = std::make_unique<QObject>();
        platform::onTerminationRequest(context.get(), [&requests] { ++requests; });

        std::raise(SIGTERM);
        QCOMPARE(requests, 0);  // not inside the signal handler
        QTRY_COMPARE(requests, 1);
        std::raise(SIGINT);
        QTRY_COMPARE(requests, 2);

        context.reset();
        struct sigaction current = {};
        sigaction(SIGTERM, nullptr, &current);
        QVERIFY(current.sa_handler == SIG_DFL);
        sigaction(SIGINT, nullptr, &current);
        QVERIFY(current.sa_handler == SIG_DFL);
    }

    void aRequestBeforeAnyListenerWaitsForTheFirstOne()
    {
        platform::catchTerminationRequests();
        std::raise(SIGTERM);  // would end the test program without the catch
        QCoreApplication::processEvents();

        int requests = 0;
        QObject context;
        platform::onTerminationRequest(&context, [&requests] { ++requests; });
        QTRY_COMPARE(requests, 1);
        QTest::qWait(50);
        QCOMPARE(requests, 1);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
