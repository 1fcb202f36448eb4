#include <QTest>

#include "core/errors.h"
#include "core/lifetime.h"
#include "core/load_coalescer.h"
#include "support/gate.h"

namespace {

struct Runs {
    Gate gate;
    int started = 0;
    QList<int> failing;  // the runs (counted from 1) that fail
};

QCoro::Task<void> runOnce(Runs* runs)
{
    const int run = ++runs->started;
    QCoro::Task<void> pass = runs->gate.pass();
    co_await std::move(pass);
    if (runs->failing.contains(run)) throw StateError(QStringLiteral("run %1 failed").arg(run));
}

// "ok", the failure's text, or "ended", once the request has ended.
QCoro::Task<void> record(QCoro::Task<void> request, QString* outcome)
{
    try {
        co_await std::move(request);
        *outcome = QStringLiteral("ok");
    } catch (const lifetime::Ended&) {
        *outcome = QStringLiteral("ended");
    } catch (const std::exception& error) {
        *outcome = QString::fromUtf8(error.what());
    }
}

}  // namespace

class TestLoadCoalescer : public QObject {
    Q_OBJECT

private slots:
    void requestsDuringARunShareTheNextRunAndItsFailure()
    {
        Runs runs;
        runs.gate.closed = true;
        runs.failing = {2};
        QList<bool> busy;
        async::LoadCoalescer coalescer(
            QStringLiteral("test: "), [&runs] { return runOnce(&runs); }, [&busy](bool b) { busy << b; });

        QString first, second, third, fourth;
        record(coalescer.request(), &first);
        QCOMPARE(runs.started, 1);
        QCOMPARE(busy, QList<bool>{true});
        record(coalescer.request(), &second);
        record(coalescer.request(), &third);
        QCOMPARE(runs.started, 1);

        runs.gate.release();
        QTRY_COMPARE(first, QStringLiteral("ok"));
        QTRY_COMPARE(runs.started, 2);
        QVERIFY(second.isEmpty() && third.isEmpty());
        QVERIFY(coalescer.busy());
        record(coalescer.request(), &fourth);  // asked during the second run

        runs.gate.release();
        QTRY_VERIFY(!second.isEmpty() && !third.isEmpty());
        QVERIFY2(second.contains(QStringLiteral("run 2 failed")), qPrintable(second));
        QCOMPARE(third, second);
        QTRY_COMPARE(runs.started, 3);
        QVERIFY(fourth.isEmpty());

        runs.gate.release();
        QTRY_COMPARE(fourth, QStringLiteral("ok"));
        QCOMPARE(runs.started, 3);
        QVERIFY(!coalescer.busy());
        QCOMPARE(busy, (QList<bool>{true, false}));
    }

    void aRequestWaitingForTheNextRunEndsWithTheCoalescer()
    {
        Runs runs;
        runs.gate.closed = true;
        auto coalescer =
            std::make_unique<async::LoadCoalescer>(QStringLiteral("test: "), [&runs] { return runOnce(&runs); });
        QString running, queued;
        record(coalescer->request(), &running);
        record(coalescer->request(), &queued);

        coalescer.reset();
        QCOMPARE(queued, QStringLiteral("ended"));
        runs.gate.release();
        QTRY_COMPARE(running, QStringLiteral("ok"));
        QCOMPARE(runs.started, 1);
    }
};

QTEST_GUILESS_MAIN(TestLoadCoalescer)
#include "tst_load_coalescer.moc"
