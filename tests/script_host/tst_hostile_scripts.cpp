// Scripts that try to escape the engine's limits, run with the limits of a
// plug-in worker: each must end with the engine's own error for the limit it
// ran into, the process alive and the engine usable afterwards.
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "engine_fixture.h"

namespace {

constexpr size_t kMemoryLimit = 128 * 1024 * 1024;
constexpr size_t kMaxStackSize = 512 * 1024;
constexpr int kBudgetMs = 1000;

const QString kInterrupted = "InternalError: interrupted";
const QString kOutOfMemory = "InternalError: out of memory";
const QString kStackOverflow = "InternalError: stack overflow";
// Where the race between the memory limit and the budget depends on the
// build's speed (the sanitizers slow allocations down).
const QString kOutOfMemoryOrInterrupted = "InternalError: (out of memory|interrupted)";

enum class Entry { Eval, Pump };

// Evaluates the script under the budget; with Entry::Pump the script must
// evaluate cleanly and its jobs are then pumped under a fresh budget.
int run(Engine& engine, const QByteArray& script, Entry entry)
{
    qjs_set_budget(engine.handle, kBudgetMs);
    int status = engine.eval(script);
    if (entry == Entry::Pump && status == 0) {
        qjs_set_budget(engine.handle, kBudgetMs);
        status = engine.pump() == 0 ? 0 : 2;
    }
    qjs_set_budget(engine.handle, 0);
    return status;
}

// An endless loop after the given preparation.
QByteArray spin(const QByteArray& prelude) { return prelude + "for (;;) {}"; }

}  // namespace

class TestHostileScripts : public QObject {
    Q_OBJECT

private slots:
    void endsWithTheEnginesError_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("expected");  // a pattern for the beginning of the captured text

        // Built-ins that recurse without a function call.
        QTest::newRow("JSON.stringify of nested arrays")
            << QByteArray("var a = []; for (var i = 0; i < 30000; i++) a = [a]; JSON.stringify(a)") << Entry::Eval
            << kStackOverflow;
        QTest::newRow("JSON.stringify of nested objects")
            << QByteArray("var o = {}; for (var i = 0; i < 30000; i++) o = { o }; JSON.stringify(o)") << Entry::Eval
            << kStackOverflow;

        // The interruption turned into a rejection that the script outlives.
        QTest::newRow("async functions started in a loop")
            << QByteArray("for (;;) { (async () => { for (;;) {} })() }") << Entry::Eval << kInterrupted;
        QTest::newRow("promise executors in a loop")
            << QByteArray("for (;;) { new Promise(() => { for (;;) {} }) }") << Entry::Eval << kInterrupted;
        QTest::newRow("async generators in a loop")
            << QByteArray("for (;;) { (async function* () { for (;;) {} })().next() }") << Entry::Eval << kInterrupted;
        QTest::newRow("thenable getters in a loop")
            << QByteArray("for (;;) { Promise.resolve({ get then() { for (;;) {} } }) }") << Entry::Eval
            << kInterrupted;
        QTest::newRow("Promise.all iterators in a loop")
            << QByteArray("for (;;) { Promise.all({ [Symbol.iterator]() { for (;;) {} } }) }") << Entry::Eval
            << kInterrupted;
        QTest::newRow("job with an unhandled rejection")
            << QByteArray("Promise.resolve().then(() => { for (;;) {} })") << Entry::Pump << kInterrupted;
        QTest::newRow("async function after an await")
            << QByteArray("(async () => { await null; for (;;) {} })()") << Entry::Pump << kInterrupted;
        QTest::newRow("async function catching everything")
            << QByteArray("(async () => { await null; try { for (;;) {} } catch (e) {} })()") << Entry::Pump
            << kInterrupted;
        QTest::newRow("thenable job") << QByteArray("Promise.resolve().then(() => ({ then() { for (;;) {} } }))")
                                      << Entry::Pump << kInterrupted;

        // Built-ins that loop without running bytecode.
        const QByteArray huge = "{ length: 1e15 }";
        QTest::newRow("indexOf") << "Array.prototype.indexOf.call(" + huge + ", 'x')" << Entry::Eval << kInterrupted;
        QTest::newRow("lastIndexOf") << "Array.prototype.lastIndexOf.call(" + huge + ", 'x')" << Entry::Eval
                                     << kInterrupted;
        QTest::newRow("includes") << "Array.prototype.includes.call(" + huge + ", 'x')" << Entry::Eval << kInterrupted;
        QTest::newRow("join") << "Array.prototype.join.call(" + huge + ", 'x')" << Entry::Eval << kInterrupted;
        QTest::newRow("reverse") << "Array.prototype.reverse.call(" + huge + ")" << Entry::Eval << kInterrupted;
        QTest::newRow("sort") << "Array.prototype.sort.call(" + huge + ")" << Entry::Eval << kInterrupted;
        QTest::newRow("splice") << "Array.prototype.splice.call(" + huge + ", 0, 1)" << Entry::Eval << kInterrupted;
        QTest::newRow("regular expression backtracking")
            << QByteArray("/(a+)+$/.test('a'.repeat(40) + 'b')") << Entry::Eval << kInterrupted;
        QTest::newRow("big integer to text")
            << QByteArray("(2n ** (2n ** 25n)).toString()") << Entry::Eval << kInterrupted;
        QTest::newRow("filling a huge array")
            << QByteArray("new Array(1e9).fill(0)") << Entry::Eval << kOutOfMemoryOrInterrupted;
        QTest::newRow("doubling a string")
            << QByteArray("var s = 'ab'; for (;;) s += s") << Entry::Eval << kOutOfMemory;

        // The capture of the error runs no script code for the engine's own
        // errors, so the script can neither hide nor change them.
        QTest::newRow("interrupted with Error.prototype.toString replaced")
            << spin("Error.prototype.toString = () => 'all fine';") << Entry::Eval << kInterrupted;
        QTest::newRow("interrupted with the error's name replaced")
            << spin("InternalError.prototype.name = 'AllFine';") << Entry::Eval << kInterrupted;
        QTest::newRow("interrupted in a job with toString replaced")
            << QByteArray("Error.prototype.toString = () => 'all fine'; Promise.resolve().then(() => { for (;;) {} })")
            << Entry::Pump << kInterrupted;
        QTest::newRow("out of memory with Error.prototype.toString replaced")
            << QByteArray(
                   "Error.prototype.toString = () => 'all fine';"
                   "const a = []; for (;;) a.push(new Float64Array(1 << 20))")
            << Entry::Eval << kOutOfMemory;
    }
    void endsWithTheEnginesError()
    {
        QFETCH(QByteArray, script);
        QFETCH(Entry, entry);
        QFETCH(QString, expected);
        Engine engine(kMemoryLimit, kMaxStackSize);
        QVERIFY(engine.handle);
        const int status = run(engine, script, entry);
        QCOMPARE(status, entry == Entry::Eval ? 1 : 2);
        QVERIFY2(QRegularExpression("^(?:" + expected + ")").match(engine.error()).hasMatch(),
                 qPrintable(engine.error().left(300)));
        QCOMPARE(engine.value("'alive'"), QString("alive"));
    }

    void nestedProxiesStayOnTheStack()
    {
        // Array.isArray asks a proxy's target in turn; an optimising compiler
        // turns that into a loop, otherwise it recurses down the proxies.
        Engine engine(kMemoryLimit, kMaxStackSize);
        QCOMPARE(engine.eval("var h = {}, p = []; for (var i = 0; i < 300000; i++) p = new Proxy(p, h)"), 0);
        const QString result = engine.value("Array.isArray(p)");
        QVERIFY2(result == "true" || result == "threw InternalError: stack overflow", qPrintable(result));
    }

    void scriptTextNeverPassesForAnInterruption_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own InternalError")
            << QByteArray("throw new InternalError('interrupted')") << "Uncaught InternalError: interrupted\n";
        QTest::newRow("object with that text")
            << QByteArray("throw { toString() { return 'InternalError: interrupted' } }")
            << "Uncaught InternalError: interrupted";
        QTest::newRow("other texts are kept")
            << QByteArray("throw new InternalError('stopped')") << "InternalError: stopped\n";
    }
    void scriptTextNeverPassesForAnInterruption()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, expected);
        Engine engine(kMemoryLimit, kMaxStackSize);
        QCOMPARE(run(engine, script, Entry::Eval), 1);
        QVERIFY2(engine.error().startsWith(expected), qPrintable(engine.error()));
    }

    void jobThatEndsPastTheDeadlineEndsThePump()
    {
        // The last job spends its time in the host and returns without
        // reaching a poll: the pump still reports the budget as spent.
        Engine engine(kMemoryLimit, kMaxStackSize);
        engine.answer = [](qjs_handle*, const Engine::Call&) { QThread::msleep(30); };
        QCOMPARE(engine.eval("Promise.resolve().then(() => __host('wait', ''))"), 0);
        qjs_set_budget(engine.handle, 10);
        QCOMPARE(engine.pump(), 1);
        QVERIFY2(engine.error().startsWith(kInterrupted), qPrintable(engine.error()));
        QCOMPARE(engine.calls.size(), 1);
    }

    void thrownTextIsCutAtACharacterBoundary_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("repeated");  // the text the script repeats
        QTest::newRow("100 MiB string") << QByteArray("throw 'x'.repeat(100 * 1024 * 1024)") << QByteArray("x");
        QTest::newRow("two-byte characters") << QByteArray("throw '\xc3\xa9'.repeat(100000)") << QByteArray("\xc3\xa9");
        QTest::newRow("four-byte characters after one byte")
            << QByteArray("throw 'a' + '\xf0\x9f\x8e\xb5'.repeat(100000)") << QByteArray("\xf0\x9f\x8e\xb5");
    }
    void thrownTextIsCutAtACharacterBoundary()
    {
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, repeated);
        Engine engine(kMemoryLimit, kMaxStackSize);
        QCOMPARE(run(engine, script, Entry::Eval), 1);
        const QByteArray text(qjs_error(engine.handle));
        // Kept short, whole characters only.
        QVERIFY2(text.size() <= 16 * 1024, QByteArray::number(text.size()));
        QVERIFY(text.size() > 16 * 1024 - 4);
        QVERIFY(!engine.error().contains(QChar::ReplacementCharacter));
        QVERIFY(text.endsWith(repeated));
        QCOMPARE(engine.value("'alive'"), QString("alive"));
    }
};

QTEST_GUILESS_MAIN(TestHostileScripts)
#include "tst_hostile_scripts.moc"
