// JsRuntime over the real mlv_qjs library, bound from the program's folder.
#include <QTest>
#include <QThread>

#include <stdexcept>

#include "core/errors.h"
#include "plugin/host_error.h"
#include "plugin/js_error.h"
#include "plugin/qjs.h"

using namespace std::chrono_literals;

namespace {

// A host that keeps what scripts report with __host('out', text) and hands
// every other call to `answer`.
struct Host {
    // Reported texts in call order; 'out' calls land here and are not added to `calls`.
    QStringList out;
    QList<QPair<QString, QString>> calls;
    // May stay empty, in which case calls are recorded and answered with no value. Whatever it
    // throws passes through function() to the runtime.
    std::function<std::optional<QString>(const QString&, const QString&)> answer;

    // The returned lambda captures `this`, so the Host has to stay in place and outlive every
    // runtime built from it.
    JsRuntime::HostFunction function()
    {
        return [this](QByteArrayView opBytes, QByteArrayView dataBytes) -> std::optional<QString> {
            const QString op = QString::fromUtf8(opBytes);
            const QString data = QString::fromUtf8(dataBytes);
            if (op == QLatin1String("out")) {
                out.append(data);
                return std::nullopt;
            }
            calls.append({op, data});
            // Calling an empty std::function would throw std::bad_function_call, hence the check.
            return answer ? answer(op, data) : std::nullopt;
        };
    }
};

// Reports the result of one host call as "<type> <value>" or "<name>: <message>".
const QString reportCall = QStringLiteral(
    "try { const r = __host('op', 'data'); __host('out', typeof r + ' ' + r) }"
    " catch (e) { __host('out', e.name + ': ' + e.message) }");

// Evaluates the source and returns the message of the JsError it raises, or "no error" if it
// completes. Other exception types are not caught here. An empty name selects the one-argument
// eval, so that the runtime's own default script name is put to the test.
QString jsErrorOf(JsRuntime& runtime, const QString& source, const QString& name = {})
{
    try {
        if (name.isEmpty())
            runtime.eval(source);
        else
            runtime.eval(source, name);
    } catch (const JsError& error) {
        return error.message();
    }
    return QStringLiteral("no error");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function once per
// row. The tests share no state: each builds its own Host and runtime.
class TestJsRuntime : public QObject {
    Q_OBJECT

private slots:
    void hostAnswersReachTheScript_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // The numbers select the branches of the switch in hostAnswersReachTheScript, so rows and
        // cases must change together.
        QTest::newRow("reply") << 0 << "string pong";
        QTest::newRow("no reply") << 1 << "undefined undefined";
        QTest::newRow("HostError keeps its message") << 2 << "Error: storage is full (8 MB)";
        // Unlike a HostError, a StateError arrives with its "Bad state: " prefix, so "not now"
        // becomes "Bad state: not now".
        QTest::newRow("other errors give their text form") << 3 << "Error: Bad state: not now";
        QTest::newRow("standard exception") << 4 << "Error: plain failure";
        QTest::newRow("non-ASCII reply") << 5 << QString::fromUtf8("string 中文😀");
        QTest::newRow("non-ASCII error") << 6 << QString::fromUtf8("Error: 找不到");
    }
    void hostAnswersReachTheScript()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        Host host;
        host.answer = [kind](const QString&, const QString&) -> std::optional<QString> {
            switch (kind) {
                case 0: return QStringLiteral("pong");
                case 1: return std::nullopt;
                case 2: throw HostError(QStringLiteral("storage is full (8 MB)"));
                case 3: throw StateError(QStringLiteral("not now"));
                case 4: throw std::runtime_error("plain failure");
                case 5: return QString::fromUtf8("中文😀");
                default: throw HostError(QString::fromUtf8("找不到"));
            }
        };
        JsRuntime runtime(host.function());
        runtime.eval(reportCall);
        QCOMPARE(host.out, QStringList{expected});
        // The reportCall script makes two host calls, but the second is an 'out' call, which
        // leaves one entry here.
        QCOMPARE(host.calls.size(), 1);
        QCOMPARE(host.calls[0].first, QString("op"));
        QCOMPARE(host.calls[0].second, QString("data"));
    }

    void hostReceivesDecodedText_data()
    {
        QTest::addColumn<QString>("literal");  // a JavaScript string literal
        QTest::addColumn<QString>("expected");
        QTest::newRow("non-ASCII") << QString::fromUtf8("'中文😀'") << QString::fromUtf8("中文😀");
        // The engine hands a lone surrogate over as malformed UTF-8.
        QTest::newRow("malformed UTF-8") << "'a\\uD800b'" << QString::fromUtf8("a\uFFFD\uFFFD\uFFFDb");
        // The doubled backslash leaves the escape for JavaScript to decode. The text must arrive
        // with all three characters, not end at the NUL.
        QTest::newRow("NUL inside") << "'a\\u0000b'" << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    }
    void hostReceivesDecodedText()
    {
        QFETCH(QString, literal);
        QFETCH(QString, expected);
        Host host;
        JsRuntime runtime(host.function());
        runtime.eval("__host('op', " + literal + ")");
        QCOMPARE(host.calls.size(), 1);
        // In the malformed row, U+D800 written as three bytes is ED A0 80. None of them is valid
        // UTF-8 there, so decoding gives three replacement characters, not one.
        QCOMPARE(host.calls[0].second, expected);
    }

    void scriptErrorsNameTheScript_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("default") << QString() << "<eval>";
        QTest::newRow("given") << "plugins/demo/main.js"
                               << "plugins/demo/main.js";
    }
    void scriptErrorsNameTheScript()
    {
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        Host host;
        JsRuntime runtime(host.function());
        const QString message = jsErrorOf(runtime, "function f() { throw new Error('boom') }\nf()", name);
        QVERIFY2(message.startsWith("Error: boom\n"), qPrintable(message));
        QVERIFY2(message.contains("at <eval> (" + shownName + ":2)"), qPrintable(message));
        QCOMPARE(JsError(message).text(), "JsError: " + message);
    }

    void reentryFromTheHostIsRefused()
    {
        Host host;
        // The answer lambda captures this pointer by reference; it is set once the runtime exists
        // and before the first eval can call the host.
        JsRuntime* runtime = nullptr;
        QStringList refusals;
        host.answer = [&](const QString& op, const QString&) -> std::optional<QString> {
            // Tries both ways into the engine while a script is already running. An entry that was
            // let through would add no refusal and make the count below fall short.
            for (const auto& enter : {std::function<void()>([&] { runtime->eval("1"); }),
                                      std::function<void()>([&] { runtime->pump(); })}) {
                try {
                    enter();
                } catch (const StateError& error) {
                    refusals.append(error.message());
                }
            }
            if (op == QLatin1String("again")) runtime->eval("1");  // not caught: reaches the script
            return QStringLiteral("fine");
        };
        JsRuntime runtimeObject(host.function());
        runtime = &runtimeObject;
        runtimeObject.eval(reportCall);
        runtimeObject.eval("try { __host('again', '') } catch (e) { __host('out', e.message) }");

        const QString refusal = QString::fromUtf8("不能在 host 回调里重入 JS");
        // Two host calls, 'op' and 'again', each try eval and pump: 2 x 2 = 4 refusals. The
        // uncaught fifth one turns into the script's error.
        QCOMPARE(refusals, QStringList(4, refusal));
        QCOMPARE(host.out, (QStringList{"string fine", "Bad state: " + refusal}));
    }

    void failedEntriesLeaveTheRuntimeReady()
    {
        Host host;
        host.answer = [](const QString&, const QString&) -> std::optional<QString> {
            throw HostError(QStringLiteral("refused"));
        };
        // Long enough that no entry meant to end runs out of it on a busy machine.
        JsRuntime runtime(host.function(), 1s);
        // Messages carry a stack after the first line, so only the known prefix is compared;
        // "TypeError: x" is 12 characters long.
        QCOMPARE(jsErrorOf(runtime, "throw new TypeError('x')").left(12), QString("TypeError: x"));
        QCOMPARE(jsErrorOf(runtime, "__host('op', '')").left(14), QString("Error: refused"));
        QCOMPARE(jsErrorOf(runtime, "for (;;) {}").left(26), QString("InternalError: interrupted"));

        // Each entry gets a fresh budget and is not taken for a re-entry.
        runtime.eval("__host('out', 'eval after failures')");
        runtime.eval("Promise.resolve().then(() => __host('out', 'job after failures'))");
        // The promise callback is only queued by eval and needs this pump to run, which fixes the
        // order of the two reports.
        runtime.pump();
        QCOMPARE(host.out, (QStringList{"eval after failures", "job after failures"}));
    }

    void budgetStopsEntries()
    {
        Host host;
        host.answer = [](const QString& op, const QString&) -> std::optional<QString> {
            // Sleeps for twice the 30 ms budget, so the budget is already spent when the script
            // goes on to its loop.
            if (op == QLatin1String("wait")) QThread::msleep(60);
            return std::nullopt;
        };
        JsRuntime runtime(host.function(), 30ms);
        try {
            runtime.eval("for (;;) {}");
            // QFAIL returns from the test function and throws nothing, so the catch below cannot
            // swallow it.
            QFAIL("not interrupted");
        } catch (const JsError& error) {
            QVERIFY(error.interrupted());
            QVERIFY(!error.outOfMemory());
        }
        // Time spent in the host counts.
        QVERIFY(jsErrorOf(runtime, "__host('wait', ''); for (let i = 0; i < 1e6; i++) {}")
                    .startsWith("InternalError: interrupted"));
        // Jobs that keep each other going stop too.
        runtime.eval("function spin() { (async () => { await null; for (;;) {} })().catch(spin) } spin()");
        // `await null` moves the endless loop out of eval and into a job, so the eval above
        // returns normally. `.catch(spin)` starts another round whenever the promise rejects, so
        // pump cannot count on the queue running dry.
        try {
            runtime.pump();
            QFAIL("not interrupted");
        } catch (const JsError& error) {
            QVERIFY(error.interrupted());
        }
        // A job whose rejection nobody handles, with the error text replaced.
        runtime.eval("Error.prototype.toString = () => 'fine'; Promise.resolve().then(() => { for (;;) {} })");
        try {
            runtime.pump();
            QFAIL("not interrupted");
        } catch (const JsError& error) {
            // With toString returning 'fine', the error's text no longer tells of an interruption;
            // interrupted() must hold regardless.
            QVERIFY2(error.interrupted(), qPrintable(error.message()));
        }
    }

    void outOfMemoryIsReported()
    {
        Host host;
        // Filling the memory limit can outlast the usual budget on a busy
        // machine; this is about memory, not time.
        JsRuntime runtime(host.function(), 120s);
        try {
            // Every array stays reachable through `a`, so garbage collection cannot win the space
            // back. Because `a` is local to the function, the memory can be released once the
            // error has left it, which the eval further down relies on.
            runtime.eval("(() => { const a = []; for (;;) a.push(new Array(65536).fill(a.length)) })()");
            QFAIL("memory limit not reached");
        } catch (const JsError& error) {
            QVERIFY2(error.outOfMemory(), qPrintable(error.message()));
            QVERIFY(!error.interrupted());
        }
        runtime.eval("__host('out', 'still usable')");
        QCOMPARE(host.out, QStringList{"still usable"});
    }

    void pumpRunsJobsAndImports()
    {
        Host host;
        host.answer = [](const QString& op, const QString& data) -> std::optional<QString> {
            // The host is asked for the resolved path: '../util.js' imported from
            // plugins/demo/lib/main.js becomes plugins/demo/util.js. The reply is the module's
            // source text.
            if (op == QLatin1String("module") && data == QLatin1String("plugins/demo/util.js"))
                return QStringLiteral("export const answer = 42");
            if (op == QLatin1String("module")) throw HostError(QStringLiteral("no such file"));
            return std::nullopt;
        };
        JsRuntime runtime(host.function());
        runtime.eval(
            "import('../util.js').then(m => __host('out', 'answer ' + m.answer));"
            "import('./gone.js').catch(e => __host('out', e.name + ': ' + e.message))",
            "plugins/demo/lib/main.js");
        // Both imports are still pending after eval; their callbacks run only in pump.
        QVERIFY(host.out.isEmpty());
        runtime.pump();
        QCOMPARE(host.out, (QStringList{"answer 42",
                                        "ReferenceError: could not load module "
                                        "'plugins/demo/lib/gone.js': no such file"}));
    }

    void disposeReleasesOnce()
    {
        Host host;
        JsRuntime runtime(host.function());
        QVERIFY(!runtime.disposed());
        runtime.dispose();
        QVERIFY(runtime.disposed());
        // A second dispose must be harmless and leave the state unchanged.
        runtime.dispose();
        QVERIFY(runtime.disposed());
        // The std::function wrappers give the two lambdas one common type, which the braced list
        // needs.
        for (const auto& enter :
             {std::function<void()>([&] { runtime.eval("1"); }), std::function<void()>([&] { runtime.pump(); })}) {
            try {
                enter();
                QFAIL("entered a released runtime");
            } catch (const StateError& error) {
                QCOMPARE(error.message(), QString::fromUtf8("运行时已释放"));
            }
        }
    }

    void disposeFromTheHostWaitsForTheEntry()
    {
        Host host;
        JsRuntime* runtime = nullptr;
        host.answer = [&](const QString&, const QString&) -> std::optional<QString> {
            // Called while the script that made this host call is still on the engine's stack, so
            // the release has to wait until eval is done. The script still needs the engine
            // afterwards, to make its 'out' call.
            runtime->dispose();
            return QStringLiteral("disposing");
        };
        JsRuntime runtimeObject(host.function());
        runtime = &runtimeObject;
        runtimeObject.eval(reportCall);
        QCOMPARE(host.out, QStringList{"string disposing"});  // the script ran to its end
        QVERIFY(runtimeObject.disposed());
    }

    void runsOnAWorkerThread()
    {
        QStringList results;
        // Runtime and Host are created, used and destroyed on the worker. `results` is written
        // there and read only after wait() has returned, so it needs no lock.
        QThread* worker = QThread::create([&results] {
            Host host;
            JsRuntime runtime(host.function());
            try {
                runtime.eval(
                    "function depth(n) { return n ? depth(n - 1) + 1 : 0 }"
                    "__host('out', String(depth(100)))");
                // Recursion this deep must end in a JsError and not overrun the worker thread's
                // native stack.
                runtime.eval("depth(1e9)");
            } catch (const JsError& error) {
                // Keeps the first line only, dropping the stack trace that follows it.
                host.out.append(error.message().section('\n', 0, 0));
            }
            results = host.out;
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(results, (QStringList{"100", "InternalError: stack overflow"}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestJsRuntime)
#include "tst_js_runtime.moc"
