// The engine's life cycle, captured exceptions, the time budget, the memory
// and stack limits and the job queue, through the C interface.
#include <QTest>
#include <QThread>

#include <thread>

#include "engine_fixture.h"

namespace {

// Spends a few milliseconds inside the host, so a budget runs out there.
Engine::Answer waitInHost(int milliseconds)
{
    // Sends no reply, so the script sees undefined; only the time spent matters.
    return [milliseconds](qjs_handle*, const Engine::Call&) { QThread::msleep(milliseconds); };
}

}  // namespace

// Each test makes its own engines, so limits, budgets and globals set in one don't reach another.
// Most go on using an engine after an error, because a failed evaluation must leave it working.
class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void freshEngineUsesDefaultsAndHasNoError()
    {
        Engine engine;  // memory limit and stack size 0: the engine's defaults
        QVERIFY(engine.handle);
        // Without an error the text is empty, not a null pointer.
        QCOMPARE(qjs_error(engine.handle), "");
        QCOMPARE(engine.value("6 * 7"), QString("42"));
        QCOMPARE(engine.error(), QString());
    }

    void memoryReportGrowsWithAllocations()
    {
        Engine engine;
        const int64_t before = qjs_memory(engine.handle);
        QVERIFY(before > 0);
        // map() builds 100,000 separate strings, and the global keeps them reachable, so the
        // report below must still include them.
        QCOMPARE(engine.eval("globalThis.keep = new Array(100000).fill('x').map((s, i) => s + i)"), 0);
        QVERIFY(qjs_memory(engine.handle) > before + 1000000);
    }

    void creationFailsWhenTheLimitLeavesNoRoom_data()
    {
        // The bare engine needs some 70 KiB; limits below that used to make
        // the engine crash while it built its context.
        QTest::addColumn<size_t>("memoryLimit");
        QTest::newRow("16 KiB") << size_t(16 * 1024);
        QTest::newRow("24 KiB") << size_t(24 * 1024);
        QTest::newRow("48 KiB") << size_t(48 * 1024);
        QTest::newRow("64 KiB") << size_t(64 * 1024);
    }
    void creationFailsWhenTheLimitLeavesNoRoom()
    {
        QFETCH(size_t, memoryLimit);
        // Running out of memory during creation has to come back as a null handle.
        QCOMPARE(qjs_new(0, memoryLimit, 0, nullptr), nullptr);
    }

    void tightLimitStillCreatesAnEngine()
    {
        Engine engine(128 * 1024, 0);
        QVERIFY(engine.handle);
        QCOMPARE(engine.value("[1, 2, 3].join()"), QString("1,2,3"));
        // 100,000 elements need more than 128 KiB even at two bytes each, so the limit is hit at
        // run time and reported as an ordinary exception.
        QCOMPARE(engine.eval("new Array(100000).fill(0)"), 1);
        QVERIFY2(engine.error().contains("out of memory"), qPrintable(engine.error()));
    }

    void freeOfNullAndDetachDoNothing()
    {
        qjs_free(nullptr);
        mlv_mpv_detach_all();
    }

    void exceptionIsCaptured_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("expected");  // the whole text, or its start when it ends in "..."
        // The call stands on the source's second line, which is where the 2 in the last stack
        // entry comes from.
        QTest::newRow("error with stack") << QByteArray("function boom() { throw new TypeError('bad') }\nboom()")
                                          << "TypeError: bad\n    at boom (lib/a.js)\n    at <eval> (lib/a.js:2)\n";
        // A thrown value that is not an error has no stack, so its text is the entire report.
        QTest::newRow("thrown string") << QByteArray("throw 'plain'") << "plain";
        QTest::newRow("thrown null") << QByteArray("throw null") << "null";
        // The dots leave the parser's wording open; only the start of the text is compared.
        QTest::newRow("syntax error") << QByteArray("let = ;") << "SyntaxError: ...";
        // A stack property holding a number is ignored instead of being appended to the text.
        QTest::newRow("stack that is not a string")
            << QByteArray("const e = new Error('x'); e.stack = 5; throw e") << "Error: x";
        // Turning the value into text throws again; the capture falls back to a fixed text and
        // does not report the inner error.
        QTest::newRow("text conversion throws")
            << QByteArray("throw { toString() { throw new Error('inner') } }") << "unknown error";
    }
    void exceptionIsCaptured()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        Engine engine;
        QCOMPARE(engine.eval(source, "lib/a.js"), 1);
        if (expected.endsWith(QLatin1String("...")))
            QVERIFY2(engine.error().startsWith(expected.chopped(3)), qPrintable(engine.error()));
        else
            QCOMPARE(engine.error(), expected);
        // The engine stays usable after a captured exception.
        QCOMPARE(engine.value("1 + 1"), QString("2"));
    }

    void aSourceEvaluatedAgainRunsAgain_data()
    {
        // Each step: a source, the file name it runs under, and what it gives:
        // "out:<text>" for what it reported, "error:<part of the error>".
        QTest::addColumn<QList<QByteArray>>("sources");
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QStringList>("expected");
        // The counter lives on globalThis and survives between evaluations, so each real run
        // reports a number one higher.
        const QByteArray count = "globalThis.n = (globalThis.n || 0) + 1; __host('out', String(n))";
        const QByteArray other = "__host('out', 'other')";
        QTest::newRow("the same text") << QList<QByteArray>{count, count, count}
                                       << QList<QByteArray>{"a.js", "a.js", "a.js"}
                                       << QStringList{"out:1", "out:2", "out:3"};
        QTest::newRow("other texts between")
            << QList<QByteArray>{count, other, count, other} << QList<QByteArray>{"a.js", "a.js", "a.js", "a.js"}
            << QStringList{"out:1", "out:other", "out:2", "out:other"};
        // Equal texts under two names: a result reused by text alone would still name a.js in the
        // second error.
        QTest::newRow("another file name")
            << QList<QByteArray>{"throw new Error('x')", "throw new Error('x')"} << QList<QByteArray>{"a.js", "b.js"}
            << QStringList{"error:(a.js", "error:(b.js"};
        // A top-level let outlives its evaluation, so the second run fails on declaring the name
        // again. That error is itself proof that the source ran twice.
        QTest::newRow("a declaration of the first run")
            << QList<QByteArray>{"let once = 1; __host('out', 'declared')", "let once = 1; __host('out', 'declared')"}
            << QList<QByteArray>{"a.js", "a.js"} << QStringList{"out:declared", "error:once"};
        QTest::newRow("a syntax error") << QList<QByteArray>{"let = ;", "let = ;"} << QList<QByteArray>{"a.js", "a.js"}
                                        << QStringList{"error:SyntaxError", "error:SyntaxError"};
        // The comment adds 400 characters without changing what the script does, so a long text
        // must count the same way as the short one.
        const QByteArray longer = count + "; /*" + QByteArray(400, 'x') + "*/";
        QTest::newRow("a long text") << QList<QByteArray>{longer, longer} << QList<QByteArray>{"a.js", "a.js"}
                                     << QStringList{"out:1", "out:2"};
    }
    void aSourceEvaluatedAgainRunsAgain()
    {
        QFETCH(QList<QByteArray>, sources);
        QFETCH(QList<QByteArray>, names);
        QFETCH(QStringList, expected);
        Engine engine;
        for (qsizetype step = 0; step < sources.size(); ++step) {
            // Otherwise a step that reports nothing could pass on the text left by the step before
            // it.
            engine.out.clear();
            const int status = engine.eval(sources[step], names[step].constData());
            const QString& want = expected[step];
            if (want.startsWith(QLatin1String("out:"))) {
                QCOMPARE(status, 0);
                // Skips the four characters of "out:"; the other branch skips the six of "error:".
                QCOMPARE(QString::fromUtf8(engine.out), want.mid(4));
            } else {
                QCOMPARE(status, 1);
                QVERIFY2(engine.error().contains(want.mid(6)), qPrintable(engine.error()));
            }
        }
    }

    void lastErrorStaysUntilTheNextCapture()
    {
        Engine engine;
        QCOMPARE(engine.eval("throw new Error('first')"), 1);
        // A successful evaluation returns 0 but does not clear the earlier text, so callers must
        // go by the status and not by whether the text is empty.
        QCOMPARE(engine.eval("1"), 0);
        QVERIFY(engine.error().startsWith("Error: first"));
        QCOMPARE(engine.eval("throw new Error('second')"), 1);
        QVERIFY(engine.error().startsWith("Error: second"));
    }

    void oneMillisecondBudgetStopsEndlessLoop()
    {
        Engine engine;
        qjs_set_budget(engine.handle, 1);
        // The interruption cannot be caught by the script.
        QCOMPARE(engine.eval("try { for (;;) {} } catch (e) { __host('caught', '') }"), 1);
        QVERIFY2(engine.error().startsWith("InternalError: interrupted"), qPrintable(engine.error()));
        // Had the catch block run, its host call would be recorded here.
        QVERIFY(engine.calls.isEmpty());

        // The budget has to be lifted first, or the next evaluation would run under it as well.
        qjs_set_budget(engine.handle, 0);
        QCOMPARE(engine.value("'usable again'"), QString("usable again"));
    }

    void budgetCountsHostTimeUntilRemoved_data()
    {
        QTest::addColumn<QList<int>>("budgets");  // set one after the other
        QTest::addColumn<bool>("interrupted");
        // The host waits 40 ms against a budget of 20 ms, so the time is used up before the script
        // continues.
        QTest::newRow("running out in the host") << QList<int>{20} << true;
        QTest::newRow("removed with 0") << QList<int>{20, 0} << false;
        QTest::newRow("removed with a negative number") << QList<int>{20, -1} << false;
    }
    void budgetCountsHostTimeUntilRemoved()
    {
        QFETCH(QList<int>, budgets);
        QFETCH(bool, interrupted);
        Engine engine;
        engine.answer = waitInHost(40);
        for (int budget : budgets) qjs_set_budget(engine.handle, budget);
        // The loop gives the engine a chance to notice the spent budget, since the wait itself
        // happens in host code that it can't interrupt.
        const int status = engine.eval("__host('wait', ''); for (let i = 0; i < 200000; i++) {}");
        QCOMPARE(status, interrupted ? 1 : 0);
        if (interrupted) QVERIFY(engine.error().startsWith("InternalError: interrupted"));
    }

    void memoryLimitThrowsOutOfMemory_data()
    {
        // Whatever allocation hits the limit, the text names the exhaustion,
        // also when the engine had no memory left for its own error object.
        QTest::addColumn<QByteArray>("growth");
        // Each row is the body of an endless loop that fills the array "a" until an allocation
        // fails.
        QTest::newRow("strings") << QByteArray("a.push('x'.repeat(1000) + a.length)");
        QTest::newRow("small objects") << QByteArray("a.push({ n: a.length })");
        QTest::newRow("one growing array") << QByteArray("a.push(a.length)");
        QTest::newRow("typed arrays") << QByteArray("a.push(new Float64Array(4096))");
    }
    void memoryLimitThrowsOutOfMemory()
    {
        QFETCH(QByteArray, growth);
        // Repeated with a fresh engine each time, as one run exercises only one way of hitting the
        // limit.
        for (int round = 0; round < 10; ++round) {
            Engine engine(4 * 1024 * 1024, 0);
            QCOMPARE(engine.eval("(() => { const a = []; for (;;) " + growth + " })()"), 1);
            QVERIFY2(engine.error().contains("out of memory"), qPrintable(engine.error()));
            // The array was local to the function that threw, so its memory can be reclaimed and
            // the engine has room to work again.
            QCOMPARE(engine.value("'still alive'"), QString("still alive"));
        }
    }

    void stackLimitThrowsStackOverflow_data()
    {
        QTest::addColumn<QByteArray>("recursion");
        // The addition after the inner call means each level still has work to do, so its frame
        // stays on the stack.
        QTest::newRow("plain recursion") << QByteArray("function f(n) { return f(n + 1) + 1 } f(0)");
        // Host calls on the way down must not move the limit deeper.
        QTest::newRow("host call at every level")
            << QByteArray("function f(n) { __host('tick', ''); return f(n + 1) + 1 } f(0)");
    }
    void stackLimitThrowsStackOverflow()
    {
        QFETCH(QByteArray, recursion);
        // A limit of 256 KiB is reached quickly and well before a usual thread stack ends.
        Engine engine(0, 256 * 1024);
        QCOMPARE(engine.eval(recursion), 1);
        QVERIFY2(engine.error().startsWith("InternalError: stack overflow"), qPrintable(engine.error()));
        QCOMPARE(engine.value("'still alive'"), QString("still alive"));
    }

    // A new thread has its stack at other addresses. Measured from the creating thread's stack,
    // the limit could reject harmless calls or miss a real overflow.
    void entriesFromAnotherThreadMeasureTheirOwnStack()
    {
        Engine engine(0, 256 * 1024);  // created on this thread
        int shallow = -1;
        int deep = -1;
        std::thread worker([&] {
            // f(100) counts one per level and returns 100, a depth that must fit. The function
            // stays defined for the next evaluation.
            shallow = engine.eval("function f(n) { return n ? f(n - 1) + 1 : 0 } __host('out', String(f(100)))");
            // A billion levels can't fit in 256 KiB, so the limit must stop this on the worker as
            // well.
            deep = engine.eval("f(1e9)");
        });
        // The results and the engine are read only after the join, so the two threads don't use
        // them at the same time.
        worker.join();
        QCOMPARE(shallow, 0);
        QCOMPARE(engine.out, QByteArray("100"));
        QCOMPARE(deep, 1);
        QVERIFY(engine.error().startsWith("InternalError: stack overflow"));
    }

    void pumpRunsQueuedJobsInOrder()
    {
        Engine engine;
        // Pumping an empty queue is a success, not an error.
        QCOMPARE(engine.pump(), 0);
        // One job comes from a promise callback and one from an async function resuming after
        // await; both share one queue and run in the order they were queued.
        QCOMPARE(engine.eval("Promise.resolve().then(() => __host('job', '1'));"
                             "(async () => { await null; __host('job', '2') })()"),
                 0);
        QVERIFY(engine.calls.isEmpty());  // evaluation leaves jobs queued
        QCOMPARE(engine.pump(), 0);
        QCOMPARE(engine.calls.size(), 2);
        QCOMPARE(engine.calls[0].data, QByteArray("1"));
        QCOMPARE(engine.calls[1].data, QByteArray("2"));
        QCOMPARE(engine.pump(), 0);
    }

    void pumpStopsWhenTheBudgetRunsOut()
    {
        Engine engine;
        // Every job is interrupted, and every rejection starts the next one.
        QCOMPARE(engine.eval("function spin() { (async () => { await null; for (;;) {} })().catch(spin) }\n"
                             "spin()"),
                 0);
        // Set after the evaluation, so the budget applies to the queued jobs and not to defining
        // them.
        qjs_set_budget(engine.handle, 20);
        // The queue refills itself and would not run empty, so pump() can return only because the
        // budget stops it, which it signals with 1.
        QCOMPARE(engine.pump(), 1);
        QVERIFY2(engine.error().startsWith("InternalError: interrupted"), qPrintable(engine.error()));
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
