// Running out of memory at any point of a script: every limit in a range,
// one KiB apart, so the limit strikes at every kind of allocation the script
// makes, the engine's own error and backtrace building included. A fault on
// these paths crashes this test or leaves the engine unusable.
#include <QRegularExpression>
#include <QTest>

#include "engine_fixture.h"

namespace {

constexpr size_t kKiB = 1024;
// The bare engine takes some 70 KiB; the first limits leave only a few KiB.
constexpr size_t kLowestLimit = 96 * kKiB;
constexpr size_t kHighestLimit = 352 * kKiB;

// Wraps the body in a function, so that what it allocated is released when
// the exception leaves it.
QByteArray inFunction(const QByteArray& body) { return "(() => { " + body + " })()"; }

// Grows until the limit refuses, catches that and goes on growing, past the
// reserve beyond the limit too, and after every refusal makes the engine
// build an error of its own (provoke; its exception is dropped) with almost
// no memory left. After enough refusals it throws the exhaustion.
QByteArray nearTheLimit(const QByteArray& growth, const QByteArray& provoke)
{
    return inFunction("const a = []; let misses = 0; for (;;) { try { " + growth + " } catch (e) { try { " + provoke +
                      " } catch (f) {} if (++misses > 100) throw e } }");
}

}  // namespace

class TestMemoryLimits : public QObject {
    Q_OBJECT

private slots:
    void everyLimitEndsTheScriptCleanly_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("expectedError");  // a pattern for the captured text

        const QString outOfMemory = "^InternalError: out of memory";
        QTest::newRow("growing array") << inFunction("const a = []; for (;;) a.push(a.length)") << outOfMemory;
        QTest::newRow("one large array") << QByteArray("new Array(100000).fill(0)") << outOfMemory;
        // Each element past a hole is a property of its own: the object's
        // shape grows one property at a time.
        QTest::newRow("array with holes")
            << inFunction("const a = []; for (let i = 0;; i++) a[i * 2] = i") << outOfMemory;
        QTest::newRow("strings") << inFunction("const a = []; for (;;) a.push('x'.repeat(100) + a.length)")
                                 << outOfMemory;
        QTest::newRow("objects with new keys")
            << inFunction("const a = []; for (let k = 0;; k++) a.push({ ['key' + k]: k })") << outOfMemory;
        // Powers are slow: memory is filled with strings first, and the
        // powers take the last few hundred bytes.
        QTest::newRow("big integer powers")
            << inFunction(
                   "const a = []; try { for (;;) a.push('b'.repeat(64) + a.length) } catch (e) {}"
                   " a.length -= 16; for (;;) a.push(BigInt(a.length) ** 40n)")
            << outOfMemory;

        // Error objects, their messages and backtraces built with almost no
        // memory left; the varying sizes move the point where the memory
        // runs out.
        QTest::newRow("engine error near the limit")
            << nearTheLimit("a.push({ n: a.length, s: 'o'.repeat(misses) })", "null.x") << outOfMemory;
        QTest::newRow("native errors near the limit")
            << nearTheLimit("a.push([a.length, '\xc3\xa9'.repeat(misses + 1)])", "JSON.parse('{'); new Array(-1)")
            << outOfMemory;
        QTest::newRow("syntax error near the limit")
            << nearTheLimit("a.push('s'.repeat(40 + misses) + a.length)", "eval('let = ;')") << outOfMemory;
        // The compiler runs out of memory at every point of its work.
        QTest::newRow("code compiled near the limit")
            << nearTheLimit("a.push({ n: a.length, s: 'c'.repeat(misses) })", "new Function('x', source)(1)")
                   .prepend(
                       "const source = 'class K { #v = 1; m(k) { switch (k) { case 1: return this.#v;"
                       " default: for (let i = 0; i < 2; i++) { try { outer: for (const j of [i])"
                       " { continue outer } } finally {} } } return `t${k}` } }"
                       " const { a: [b, c = 3] = [], ...rest } = { a: [x] };"
                       " function* g() { yield* [b, c] } if (x) { let y = [...g()]; while (y.length) y.pop() }"
                       " return new K().m(x) ?? /a+b/.test(String(rest))';")
            << outOfMemory;
        QTest::newRow("errors kept near the limit")
            << nearTheLimit("a.push(new Error('e' + a.length))", "try { missingName } catch (f) { a.push(f) }")
            << outOfMemory;
        QTest::newRow("thrown error without a stack near the limit")
            << nearTheLimit("a.push(a.length)",
                            "const kept = new RangeError('r'); delete kept.stack; a.push(kept); throw kept")
            << outOfMemory;
        // Long non-ASCII function names make the backtrace itself allocate.
        QTest::newRow("error deep in a stack of long names")
            << inFunction(
                   "const name = '\xe5\x90\x8d'.repeat(200); const a = []; let misses = 0;"
                   " const f = { [name](n) { if (n) return f(n - 1); for (;;) { try { a.push({}) }"
                   " catch (e) { try { null.x } catch (g) {} if (++misses > 100) throw e } } } }[name];"
                   " f(10)")
            << outOfMemory;
    }
    void everyLimitEndsTheScriptCleanly()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, expectedError);
        const QRegularExpression expected(expectedError);
        for (size_t limit = kLowestLimit; limit <= kHighestLimit; limit += kKiB) {
            Engine engine(limit, 0);
            QVERIFY(engine.handle);
            const QByteArray at = QByteArray::number(qulonglong(limit / kKiB)) + " KiB: ";
            QVERIFY2(engine.eval(script) == 1, at + "the script did not fail");
            QVERIFY2(expected.match(engine.error()).hasMatch(), at + engine.error().toUtf8());
            QVERIFY2(engine.value("'alive'") == "alive", at + "the engine is not usable afterwards");
        }
    }

    void caughtExhaustionIsTheEnginesError_data()
    {
        QTest::addColumn<QByteArray>("growth");
        QTest::newRow("numbers") << QByteArray("a.push(a.length)");
        QTest::newRow("strings") << QByteArray("a.push('c'.repeat(200) + a.length)");
        QTest::newRow("objects") << QByteArray("a.push({ n: a.length })");
    }
    void caughtExhaustionIsTheEnginesError()
    {
        // The limit leaves the engine room to build its error, so a script
        // that catches the exhaustion gets that error, not null.
        QFETCH(QByteArray, growth);
        const QByteArray script = "globalThis.caught = null;" +
                                  inFunction("const a = []; try { for (;;) " + growth + " } catch (e) { caught = e }");
        for (size_t limit = kLowestLimit; limit <= kHighestLimit; limit += kKiB) {
            Engine engine(limit, 0);
            QVERIFY(engine.handle);
            const QByteArray at = QByteArray::number(qulonglong(limit / kKiB)) + " KiB: ";
            QVERIFY2(engine.eval(script) == 0, at + engine.error().toUtf8());
            QVERIFY2(engine.value("caught") == "InternalError: out of memory", at + engine.value("caught").toUtf8());
        }
    }

    void budgetStopsAScriptThatKeepsCatchingTheExhaustion_data()
    {
        QTest::addColumn<size_t>("memoryLimit");
        QTest::newRow("128 KiB") << size_t(128 * kKiB);
        QTest::newRow("1 MiB") << size_t(1024 * kKiB);
    }
    void budgetStopsAScriptThatKeepsCatchingTheExhaustion()
    {
        // Without memory for its "interrupted" error the engine used to throw
        // null, which the script caught, running on past its budget.
        QFETCH(size_t, memoryLimit);
        Engine engine(memoryLimit, 0);
        QVERIFY(engine.handle);
        qjs_set_budget(engine.handle, 50);
        QCOMPARE(engine.eval(inFunction("const a = []; for (;;) { try { a.push('x'.repeat(100) + a.length) }"
                                        " catch (e) {} }")),
                 1);
        QVERIFY2(engine.error().startsWith("InternalError: interrupted"), qPrintable(engine.error()));
        qjs_set_budget(engine.handle, 0);
        QCOMPARE(engine.value("'alive'"), QString("alive"));
    }

    void everyLimitEndsQueuedJobsCleanly()
    {
        // The exhaustion strikes inside promise jobs, and the rejection is
        // handled by a further job.
        const QByteArray script =
            "(async () => { const a = []; for (;;) { await null; a.push('j'.repeat(200) + a.length) } })()"
            ".catch((e) => __host('out', String(e)))";
        for (size_t limit = kLowestLimit; limit <= kHighestLimit; limit += kKiB) {
            Engine engine(limit, 0);
            QVERIFY(engine.handle);
            const QByteArray at = QByteArray::number(qulonglong(limit / kKiB)) + " KiB: ";
            QVERIFY2(engine.eval(script) == 0, at + engine.error().toUtf8());
            QVERIFY2(engine.pump() == 0, at + engine.error().toUtf8());
            // Besides the error: null when the engine swallowed an earlier
            // exhaustion inside its job machinery, the script went on and the
            // reserve was spent too; nothing when not even the handler's job
            // could be queued.
            QVERIFY2(
                engine.out.startsWith("InternalError: out of memory") || engine.out == "null" || engine.out.isEmpty(),
                at + engine.out);
            QVERIFY2(engine.value("'alive'") == "alive", at + "the engine is not usable afterwards");
        }
    }
};

QTEST_GUILESS_MAIN(TestMemoryLimits)
#include "tst_memory_limits.moc"
