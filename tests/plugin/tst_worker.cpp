// Real plug-in worker processes: loading, calls, time-outs, limits, close and
// containment of plug-ins that would hang or crash their engine.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

#include "l10n/l10n.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"

using namespace std::chrono_literals;

namespace {

const QByteArray basicModule = R"(
import { twice } from './lib/math.js';
export function echo(params) { return params; }
export async function double(params) { return twice(params.n); }
export function nothing() {}
export function fail() { const e = new Error('no luck'); e.code = 'signIn'; throw e; }
export function never() { return new Promise(() => {}); }
export const stream = () => new Promise(() => {});
export const signIn = () => new Promise(() => {});
export function late() { return new Promise((resolve) => setTimeout(() => resolve('late'), 1500)); }
export const version = '1.0';
export function enterAgain() { __mlv.enter(); return 'once'; }
)";

QString tag(const Json& message) { return message.is_array() && !message.empty() ? dumped(message[0]) : QString(); }

}  // namespace

class TestWorker : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString basicPlugin(const QString& name = QStringLiteral("basic"))
    {
        return writePlugin(dir_.path() + "/" + name, Json::object(),
                           {{"index.js", basicModule}, {"lib/math.js", "export const twice = (n) => n * 2;"}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        l10n::setL(l10n::l10nForTag("en"));
    }

    void readyNamesTheExportedFunctions()
    {
        WorkerProbe probe(basicPlugin());
        const Json ready = probe.waitFor("ready");
        QCOMPARE(
            dumped(ready),
            QString(R"(["ready",["double","echo","enterAgain","fail","late","never","nothing","signIn","stream"]])"));
    }

    void callsAnswerWithResults_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("result");
        QTest::newRow("value") << "echo"
                               << R"({"a":[1,"x"]})"
                               << R"([true,{"a":[1,"x"]}])";
        // Quotes, a backslash and a line break, escaped in the JSON text.
        const QString escapes = "{\"t\":\"Café \\\"x\\\" \\\\ \\n 𝄞\",\"n\":[-0.5,1e+300,12345678901234]}";
        QTest::newRow("text beyond ASCII and escapes crosses unchanged")
            << "echo" << escapes << QStringLiteral("[true,%1]").arg(escapes);
        QTest::newRow("no params is an empty object") << "echo"
                                                      << "null"
                                                      << R"([true,{}])";
        QTest::newRow("parameters that are not an object are none") << "echo"
                                                                    << "[1,2]"
                                                                    << R"([true,{}])";
        QTest::newRow("async through a module") << "double"
                                                << R"({"n":21})"
                                                << R"([true,42])";
        QTest::newRow("undefined is null") << "nothing"
                                           << "null"
                                           << R"([true,null])";
        QTest::newRow("error code") << "fail"
                                    << "null"
                                    << R"([false,["signIn","no luck"]])";
        QTest::newRow("not exported") << "album"
                                      << "null"
                                      << R"([false,["unsupported","album is not exported"]])";
        QTest::newRow("not a function") << "version"
                                        << "null"
                                        << R"([false,["unsupported","version is not exported"]])";
        // A member named like the prototype stays a member, as the program sent it.
        QTest::newRow("a __proto__ member") << "echo"
                                            << R"({"__proto__":{"x":1},"y":2})"
                                            << R"([true,{"__proto__":{"x":1},"y":2}])";
        // The entry's arguments are handed over once: a script that asks
        // for them again does not run the call a second time.
        QTest::newRow("entering again from a call") << "enterAgain"
                                                    << "null"
                                                    << R"([true,"once"])";
    }

    void callsSentTogetherAreAllAnswered()
    {
        // More calls than the worker serves in one go before it turns to its
        // other work: every one is answered, in order.
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        QList<qint64> ids;
        for (int n = 0; n < 100; ++n) ids.append(probe.send("echo", {{"n", n}}));
        for (int n = 0; n < 100; ++n)
            QCOMPARE(dumped(probe.resultOf(ids[n])),
                     QStringLiteral(R"(["result",%1,true,{"n":%2}])").arg(ids[n]).arg(n));
    }

    void callsSentFromAnswersAreAllAnsweredAlsoALateOne()
    {
        // Each call sent from the answer of the one before, as a page asks
        // again once it has its answer: after a run of quick answers the
        // program waits awake for the next one, and a late answer still
        // arrives once that wait has given up. Every answer comes through the
        // event loop, in order, with its own result.
        plugin::WorkerLimits limits = shortLimits();
        limits.call = 10s;  // "late" answers after 1.5 s
        WorkerProbe probe(basicPlugin(), limits);
        QVERIFY(!probe.waitFor("ready").is_null());
        constexpr int quickCalls = 200;
        QList<qint64> sent;
        QList<QString> answers;
        // A running loop, as the program's: the wait happens when it is about
        // to sleep, which the test macros' polling never is.
        QEventLoop loop;
        connect(&probe.worker(), &plugin::PluginWorker::message, this, [&](const Json& m) {
            if (tag(m) != "\"result\"") return;
            answers.append(dumped(m));
            if (sent.size() < quickCalls)
                sent.append(probe.send("echo", {{"n", sent.size()}}));
            else if (sent.size() == quickCalls)
                sent.append(probe.send("late"));
            else
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        sent.append(probe.send("echo", {{"n", 0}}));
        loop.exec();
        QCOMPARE(answers.size(), quickCalls + 1);
        for (int n = 0; n < quickCalls; ++n)
            QCOMPARE(answers[n], QStringLiteral(R"(["result",%1,true,{"n":%2}])").arg(sent[n]).arg(n));
        QCOMPARE(answers.last(), QStringLiteral(R"(["result",%1,true,"late"])").arg(sent.last()));
    }

    void callsAnswerWithResults()
    {
        QFETCH(QString, op);
        QFETCH(QString, params);
        QFETCH(QString, result);
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        const Json answer = probe.call(op, json::parse(params.toUtf8()));
        QVERIFY(answer.is_array());
        QCOMPARE(dumped(Json::array({answer[2], answer[3]})), result);
    }

    void callsTimeOutByOperation()
    {
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        // Limits of 1, 1.5 and 2.5 seconds are reported in whole seconds.
        const qint64 never = probe.send("never");
        const qint64 stream = probe.send("stream");
        const qint64 signIn = probe.send("signIn");
        QCOMPARE(dumped(probe.resultOf(never)), QString(R"j(["result",1,false,["","never timed out (1s)"]])j"));
        QCOMPARE(dumped(probe.resultOf(stream)), QString(R"j(["result",2,false,["","stream timed out (2s)"]])j"));
        QCOMPARE(dumped(probe.resultOf(signIn)), QString(R"j(["result",3,false,["","signIn timed out (3s)"]])j"));
    }

    void aLateSettleChangesNothing()
    {
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        const qint64 late = probe.send("late");
        QCOMPARE(dumped(probe.resultOf(late)), QString(R"j(["result",1,false,["","late timed out (1s)"]])j"));
        // The settle comes later and is dropped; the worker keeps serving.
        QTest::qWait(800);
        int results = 0;
        for (const Json& m : probe.messages()) results += m[0] == "result";
        QCOMPARE(results, 1);
        QCOMPARE(dumped(probe.call("echo", {{"still", true}})[3]), QString(R"({"still":true})"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<QString>("failed");
        // The list of exports is never made, so the load never settles.
        QTest::newRow("never settles") << QByteArray("Object.keys = () => { throw new Error('no keys'); };")
                                       << "Load timed out";
        QTest::newRow("throws") << QByteArray("throw new TypeError('bad start');") << "TypeError: bad start*";
        QTest::newRow("syntax") << QByteArray("export function (") << "SyntaxError: *";
        QTest::newRow("outside import")
            << QByteArray("import '../x.js';")
            << "ReferenceError: could not load module '../x.js': outside the plugin: ../x.js*";
        QTest::newRow("missing import") << QByteArray("import './gone.js';")
                                        << "ReferenceError: could not load module 'gone.js': no such file: gone.js*";
    }

    void loadFailures()
    {
        QFETCH(QByteArray, module);
        QFETCH(QString, failed);
        WorkerProbe probe(writePlugin(dir_.path() + "/" + QString(QTest::currentDataTag()).replace(' ', '-'),
                                      Json::object(), {{"index.js", module}}));
        const Json message = probe.waitFor("failed");
        QVERIFY2(message.is_array(), qPrintable(dumped(Json(probe.messages()))));
        const QString text = json::toQString(message[1].get<std::string>());
        if (failed.endsWith('*'))
            QVERIFY2(text.startsWith(failed.chopped(1)), qPrintable(text));
        else
            QCOMPARE(text, failed);
        QVERIFY(probe.waitEnded());
        QCOMPARE(probe.worker().end(), plugin::PluginWorker::End::byItself);
    }

    void closeFailsPendingCallsAfterClosed()
    {
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        const qint64 pending = probe.send("never");
        QTest::qWait(50);
        probe.worker().send(Json::array({"close"}));
        QVERIFY(probe.waitEnded());
        QStringList tags;
        for (const Json& m : probe.messages()) tags << tag(m);
        QCOMPARE(tags.join(' '), QString(R"("ready" "closed" "result")"));
        QCOMPARE(dumped(probe.resultOf(pending)), QString(R"(["result",1,false,["","Plugin is closed"]])"));
        QCOMPARE(probe.worker().end(), plugin::PluginWorker::End::byItself);
    }

    void unknownMessagesAreIgnored()
    {
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        probe.worker().send(Json::array({"bogus", 1}));
        probe.worker().send(Json::array({"answer", 99, true, 1}));
        probe.worker().send(Json("not a list"));
        QCOMPARE(dumped(probe.call("echo", {{"ok", 1}})[3]), QString(R"({"ok":1})"));
    }

    void processIsNamedForThePlugin()
    {
        WorkerProbe probe(writePlugin(dir_.path() + "/named", {{"id", "a-long-plugin-id"}}, {{"index.js", ""}}));
        QVERIFY(!probe.waitFor("ready").is_null());
        QFile comm(QStringLiteral("/proc/%1/comm").arg(probe.worker().pid()));
        QVERIFY(comm.open(QIODevice::ReadOnly));
        QCOMPARE(comm.readAll().trimmed(), QByteArray("plugin:a-long-p"));
    }

    void workerDumpsNoCore()
    {
        // Core files are allowed here, so the worker's zero is its own doing.
        rlimit own{};
        QCOMPARE(::getrlimit(RLIMIT_CORE, &own), 0);
        if (own.rlim_max == 0) QSKIP("core files cannot be allowed for this test");
        const rlimit saved = own;
        own.rlim_cur = own.rlim_max;
        QCOMPARE(::setrlimit(RLIMIT_CORE, &own), 0);
        WorkerProbe probe(basicPlugin());
        const bool ready = !probe.waitFor("ready").is_null();
        ::setrlimit(RLIMIT_CORE, &saved);
        QVERIFY(ready);

        QFile limits(QStringLiteral("/proc/%1/limits").arg(probe.worker().pid()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(limits.readAll());
        static const QRegularExpression noCore(QStringLiteral("^Max core file size +0 +0 "),
                                               QRegularExpression::MultilineOption);
        QVERIFY2(noCore.match(text).hasMatch(), qPrintable(text));

        // A crash writes nothing into the working folder.
        const QStringList before = QDir::current().entryList({"core*"}, QDir::Files);
        QCOMPARE(::kill(pid_t(probe.worker().pid()), SIGSEGV), 0);
        QVERIFY(probe.waitEnded());
        QCOMPARE(probe.worker().end(), plugin::PluginWorker::End::crashed);
        QCOMPARE(QDir::current().entryList({"core*"}, QDir::Files), before);
    }

    // Each of these would hold or take down an engine running in the
    // program's own process.
    void hostilePluginsAreContained_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");  // "broken:<text>" or an End
        QTest::newRow("endless loop") << QByteArray("for (;;) {}")
                                      << "broken:Plugin did not respond within 1s and was disabled";
        // Each interrupted inner loop only rejects its own promise, so the
        // outer loop runs on until the engine or the watchdog stops it.
        QTest::newRow("endless async loops")
            << QByteArray("for (;;) { (async () => { for (;;) {} })(); }") << "stopped";
        // Running out of memory disables the plug-in, also when the script
        // catches the error and would go on with its full heap. The megabyte
        // is built once (the engine fills a repeat a character at a time):
        // each new string is one copy of it, so the heap fills in a fraction
        // of a second, well inside the budget on a busy machine.
        QTest::newRow("out of memory") << QByteArray(
                                              "globalThis.keep = []; const mb = 'x'.repeat(1 << 20); "
                                              "for (let i = 0;; i++) keep.push(mb + i);")
                                       << "broken:Plugin ran out of memory and was disabled";
        QTest::newRow("out of memory, caught")
            << QByteArray(
                   "globalThis.keep = []; const mb = 'x'.repeat(1 << 20); "
                   "try { for (let i = 0;; i++) keep.push(mb + i); } catch (e) { return 'caught: ' + e.message; }")
            << "broken:Plugin ran out of memory and was disabled";
        QTest::newRow("one allocation too large, caught")
            << QByteArray(
                   "try { return new ArrayBuffer(200 * 1024 * 1024).byteLength; } catch (e) { return 'caught'; }")
            << "broken:Plugin ran out of memory and was disabled";
        QTest::newRow("deep stringify")
            << QByteArray("let a = []; for (let i = 0; i < 30000; i++) a = [a]; return JSON.stringify(a).length;")
            << "contained";
        QTest::newRow("catastrophic regex") << QByteArray("return /(a+)+$/.test('a'.repeat(40) + 'b');") << "stopped";
        QTest::newRow("huge array-like") << QByteArray("return Array.prototype.indexOf.call({length: 1e15}, 'x');")
                                         << "stopped";
    }

    void hostilePluginsAreContained()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        const QString folder =
            writePlugin(dir_.path() + "/hostile-" + QString::number(qHash(body)), Json::object(),
                        {{"index.js", "export function run() {" + body + "}\n" +
                                          basicModule.mid(basicModule.indexOf("export function echo"))},
                         {"lib/math.js", "export const twice = (n) => n * 2;"}});
        plugin::WorkerLimits limits = shortLimits();
        // Filling the engine's memory takes longer than the tests' budget on a busy machine.
        if (outcome.contains("memory")) limits.entry = limits.call = heavyEntryBudget(10s);
        WorkerProbe hostile(folder, limits);
        WorkerProbe bystander(basicPlugin("bystander-" + QString::number(qHash(body))));
        QVERIFY(!hostile.waitFor("ready").is_null());
        QVERIFY(!bystander.waitFor("ready").is_null());

        const Json result = hostile.call("run", Json(), int((limits.call + 20s).count()));
        if (outcome.startsWith("broken:")) {
            const QString text = outcome.mid(7);
            QCOMPARE(dumped(result), dumped(Json::array({"result", 1, false, Json::array({"", json::toStd(text)})})));
            QCOMPARE(dumped(hostile.waitFor("broken")), dumped(Json::array({"broken", json::toStd(text)})));
            // Later calls fail at once with the same text.
            QCOMPARE(dumped(hostile.call("echo")[3]), dumped(Json::array({"", json::toStd(text)})));
        } else if (outcome == "contained") {
            // The engine refuses the depth itself (a stack overflow is an
            // ordinary error), or the process ends; either way it is contained.
            QVERIFY(result.is_array() || hostile.waitEnded());
        } else {
            // Either the engine stops the script at its budget (the plug-in is
            // disabled) or the watchdog ends the process.
            const Json disabled = Json::array({"", "Plugin did not respond within 1s and was disabled"});
            if (result.is_array() && result[3] == disabled) {
                QCOMPARE(dumped(hostile.waitFor("broken")[1]), dumped(disabled[1]));
            } else {
                QVERIFY(hostile.waitEnded());
                QCOMPARE(hostile.worker().end(), plugin::PluginWorker::End::unresponsive);
            }
        }
        QCOMPARE(dumped(bystander.call("double", {{"n", 2}})[3]), QString("4"));
    }

    // Answers the program could not read ended no call: text with a lone
    // surrogate, which JSON.stringify writes as an escape other readers
    // refuse, and values nested deeper than the program reads.
    void illFormedAnswersCrossAsTextTheProgramReads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        const QString replacement(QChar::ReplacementCharacter);
        QTest::newRow("a lone high surrogate in a name") << QByteArray(R"(return { name: 'x\ud800' };)")
                                                         << QStringLiteral(R"([true,{"name":"x%1"}])").arg(replacement);
        QTest::newRow("a lone low surrogate first")
            << QByteArray(R"(return '\udc00y';)") << QStringLiteral(R"([true,"%1y"])").arg(replacement);
        QTest::newRow("the halves of a pair the wrong way round")
            << QByteArray(R"(return '\udc00\ud800';)") << QStringLiteral(R"([true,"%1%1"])").arg(replacement);
        QTest::newRow("a pair stays") << QByteArray(R"(return '\ud834\udd1e';)")
                                      << QStringLiteral(R"([true,"%1"])").arg(QString::fromUtf8("\xF0\x9D\x84\x9E"));
        QTest::newRow("in a key") << QByteArray(R"(return { ['k\ud800']: 1 };)")
                                  << QStringLiteral(R"([true,{"k%1":1}])").arg(replacement);
        QTest::newRow("an escaped backslash before u and digits stays")
            << QByteArray(R"(return '\\ud800';)") << QString(R"([true,"\\ud800"])");
        QTest::newRow("in an error message") << QByteArray(R"(throw new Error('bad \ud800');)")
                                             << QStringLiteral(R"([false,["","bad %1"]])").arg(replacement);
        QTest::newRow("nested deeper than the program reads")
            << QByteArray("let a = 1; for (let i = 0; i < 600; i++) a = [a]; return a;")
            << QString(R"([false,["","Odd.run returned an answer that could not be read"]])");
    }

    void illFormedAnswersCrossAsTextTheProgramReads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        const QString folder = writePlugin(dir_.path() + "/odd-" + QString::number(qHash(body)), {{"name", "Odd"}},
                                           {{"index.js", "export function run() {" + body + "}\n"}});
        WorkerProbe probe(folder);
        QVERIFY(!probe.waitFor("ready").is_null());
        const Json answer = probe.call("run", Json(), 10000);
        QVERIFY2(answer.is_array(), "the call never ended");
        QCOMPARE(dumped(Json::array({answer[2], answer[3]})), result);
    }

    void killedWorkerReportsItsEnd()
    {
        WorkerProbe probe(basicPlugin());
        QVERIFY(!probe.waitFor("ready").is_null());
        const qint64 pending = probe.send("never");
        QTest::qWait(50);
        QCOMPARE(::kill(pid_t(probe.worker().pid()), SIGKILL), 0);
        QVERIFY(probe.waitEnded());
        QCOMPARE(probe.worker().end(), plugin::PluginWorker::End::crashed);
        QVERIFY(probe.resultOf(pending, 100).is_null());
    }
};

QTEST_GUILESS_MAIN(TestWorker)
#include "tst_worker.moc"
