/*
 * Raises real SIGTERM and SIGINT and checks that a listener hears of them through the event loop,
 * not from the handler. Signal actions belong to the whole process, so the first test also checks
 * that destroying the listener's context puts the default actions back. How a program ends on a
 * signal can't be watched from inside it, so the last test sends SIGTERM to a separate probe
 * program and judges its exit status and error output.
 */
#include <QProcess>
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

        // raise returns after the handler has run, so a callback made from within it would already
        // show as 1 on the next line.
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
        // Runs the loop while nobody listens: the pending request must survive this and still
        // reach the listener added below.
        QCoreApplication::processEvents();

        int requests = 0;
        QObject context;
        platform::onTerminationRequest(&context, [&requests] { ++requests; });
        QTRY_COMPARE(requests, 1);
        // Leaves time for a second delivery of the same request, which would raise the count to 2.
        QTest::qWait(50);
        QCOMPARE(requests, 1);
    }

    void aStopRequestEndsTheProgramEvenWhenItsLoopIsStuck_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("orderly");
        QTest::newRow("the loop answers") << QByteArray("answers") << true;
        QTest::newRow("the loop is stuck") << QByteArray("stuck") << false;
        QTest::newRow("the shut-down hangs") << QByteArray("hangs") << false;
    }
    void aStopRequestEndsTheProgramEvenWhenItsLoopIsStuck()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, orderly);
        QProcess probe;
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/stop_request_probe"),
                    {QString::fromLatin1(mode)});
        QVERIFY(probe.waitForStarted(10000));
        QByteArray output;
        // The text may come in pieces, so the reads are added up. Waiting for it keeps SIGTERM
        // from arriving before the probe has announced itself.
        QTRY_VERIFY_WITH_TIMEOUT((output += probe.readAllStandardOutput()).contains("ready"), 20000);
        probe.terminate();  // SIGTERM
        // Well beyond the bounds: a busy machine may be slow to run the watcher.
        QVERIFY2(probe.waitForFinished(30000), "the program did not end");
        if (orderly) {
            QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
            QCOMPARE(probe.exitCode(), 0);
            QVERIFY(probe.readAllStandardError().isEmpty());
        } else {
            // Ended by the signal's own action, saying why.
            QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
            QVERIFY(probe.readAllStandardError().contains("not answered in time"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
