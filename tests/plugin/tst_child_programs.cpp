// Programs that plug-ins start: real worker processes running a script
// plug-in that starts small shell scripts from its folder and programs on
// PATH.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "net/proxy.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/temp_env.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// Runs the body of an async function.
const QByteArray childRunner = R"(
const AsyncFunction = (async () => {}).constructor;
export function run(p) { return new AsyncFunction(p.code)(); }
)";

// The programs in the plug-in's bin folder.
const QMap<QString, QByteArray> programs{
    {"lines.sh", R"(#!/bin/sh
printf 'one\r\ntwo\rthree\n\nlast')"},
    {"args.sh", R"(#!/bin/sh
for a in "$@"; do echo "[$a]"; done)"},
    {"fail.sh", "#!/bin/sh\necho oops >&2\nexit 3\n"},
    {"noisy.sh", "#!/bin/sh\nhead -c 70000 /dev/zero | tr '\\0' x >&2\necho end >&2\n"},
    {"many.sh", "#!/bin/sh\nseq 1 10005\n"},
    {"env.sh", "#!/bin/sh\nexec env\n"},
    {"fds.sh", "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done\n"},
    {"sleepy.sh", "#!/bin/sh\necho up\nexec sleep 60\n"},
    // One line, then one of 16 MiB + 1 characters without a line break.
    {"long.sh", "#!/bin/sh\necho first\nhead -c 16777217 /dev/zero | tr '\\0' x\nexec sleep 60\n"},
    {"sub/x.sh", "#!/bin/sh\n"},
    {"bad", "this is no program\n"},
};

// A process that exists and is not a zombie.
bool alive(qint64 pid)
{
    // The line reads like "42 (sleep) S 1 ...". The name in parentheses may itself hold spaces or
    // parentheses, so the last ")" is the one that ends it, and the state letter stands two
    // characters on: here ")" is at 9 and S at 11. A killed process that nobody has waited for
    // keeps its entry with state Z, which counts as ended. A missing file means the process is
    // gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Both spellings of each variable, because programs differ in which one they read. The environment
// test clears them first, so that the machine's own proxy settings can't decide its result.
const char* const proxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                      "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

}  // namespace

// Each test writes a plug-in folder with plugin(), boots a worker on it with start(), waits for
// its "ready" message and sends JavaScript through run(). The script does the work inside the
// worker and returns a value, which is mostly compared as JSON text, so one string covers the
// whole outcome.
class TestChildPrograms : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Numbers the folders p1, p2 and so on inside dir_, so that tests and data rows never share a
    // plug-in's files.
    int plugins_ = 0;

    // A plug-in with the process permission given and the programs above.
    QString plugin(const Json& process)
    {
        const QString folder = dir_.path() + "/p" + QString::number(++plugins_);
        QMap<QString, QByteArray> files{{"index.js", childRunner}};
        for (auto it = programs.begin(); it != programs.end(); ++it) files.insert("bin/" + it.key(), it.value());
        // Kept out of the programs map, so the loop below doesn't make it executable. The "not
        // executable" row depends on that.
        files.insert("bin/plain.sh", "#!/bin/sh\n");
        writePlugin(folder, {{"permissions", {{"process", process}}}}, files);
        // The execute bit can be set only once writePlugin has created the files.
        for (auto it = programs.begin(); it != programs.end(); ++it)
            QFile::setPermissions(folder + "/bin/" + it.key(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    // The keep time of ended programs stays as designed unless a test
    // shortens it.
    static std::unique_ptr<WorkerProbe> start(const QString& folder, bool allowed,
                                              std::optional<net::HttpProxy> proxy = std::nullopt,
                                              std::chrono::milliseconds keep = plugin::WorkerLimits().programKeep)
    {
        // Starts from the short limits of the fixture but gives entry and calls more room, since
        // real programs have to start and finish within a call.
        plugin::WorkerLimits limits = shortLimits();
        limits.entry = 5s;
        limits.call = 20s;
        limits.programKeep = keep;
        return std::make_unique<WorkerProbe>(folder, limits, QStringLiteral("en"), QMap<QString, QString>{},
                                             [&](plugin::Boot& boot) {
                                                 // The user's consent, separate from the manifest's
                                                 // permission: a spawn needs both.
                                                 boot.allowPrograms = allowed;
                                                 if (proxy) boot.proxy = proxy->toJson();
                                             });
    }

    // ok: [true, value]; failure: [false, message].
    static Json run(WorkerProbe& probe, const QString& code)
    {
        // Waits 30 s, longer than the worker's call limit of 20 s, so a call that hangs can come
        // back as a failure with a message before the wait runs out. Element 2 of the reply tells
        // success; element 3 is the value, or on failure a list with the message at index 1.
        // Without a reply the result is a plain text, which matches none of the expected lists.
        const Json result = probe.call("run", {{"code", json::toStd(code)}}, 30000);
        if (!result.is_array()) return Json("no result");
        if (result[2] == true) return Json::array({true, result[3]});
        return Json::array({false, result[3][1]});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        l10n::setL(l10n::l10nForTag("en"));
        // Lies beside the plug-in folders and is executable, so bin/../../elsewhere.sh, seen from
        // p1, leads to a real program. Its refusal then comes from leaving the folder and not from
        // a missing file.
        writeBytes(dir_.path() + "/elsewhere.sh", "#!/bin/sh\n");
        QFile::setPermissions(dir_.path() + "/elsewhere.sh", QFile::ReadOwner | QFile::ExeOwner);
    }

    void spawnChecks_data()
    {
        // JSON text, parsed before it goes into the manifest: a list of names and patterns, or
        // true, which lets the later rows get past the permission check to the errors behind it.
        QTest::addColumn<QString>("process");  // the manifest's permission
        QTest::addColumn<bool>("allowed");     // by the user
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not in the manifest") << "[]" << true << "host.spawn('cat')"
                                             << "[false,\"spawn: cat is not in the plugin's process permission\"]";
        QTest::newRow("declared, not allowed by the user")
            << "[\"cat\"]" << false << "host.spawn('cat')"
            << "[false,\"spawn: starting programs is not allowed: allow it for this plugin in Settings\"]";
        QTest::newRow("folder pattern") << "[\"bin/*.sh\"]" << true << "return await host.spawn('bin/lines.sh').wait()"
                                        << "[true,0]";
        // The program exists and is executable, so the pattern alone refuses it: the * doesn't
        // reach across a slash.
        QTest::newRow("folder pattern, nested folder")
            << "[\"bin/*.sh\"]" << true << "host.spawn('bin/sub/x.sh')"
            << "[false,\"spawn: bin/sub/x.sh is not in the plugin's process permission\"]";
        QTest::newRow("leaving the plugin folder") << "true" << true << "host.spawn('bin/../../elsewhere.sh')"
                                                   << "[false,\"spawn: bin/../../elsewhere.sh is outside the plugin\"]";
        QTest::newRow("not on PATH") << "true" << true << "host.spawn('no-such-program-anywhere')"
                                     << "[false,\"spawn: no-such-program-anywhere was not found\"]";
        QTest::newRow("not executable") << "true" << true << "host.spawn('bin/plain.sh')"
                                        << "[false,\"spawn: bin/plain.sh was not found\"]";
        QTest::newRow("no command") << "true" << true << "host.spawn('')"
                                    << "[false,\"spawn: no command\"]";
    }

    void spawnChecks()
    {
        QFETCH(QString, process);
        QFETCH(bool, allowed);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        auto probe = start(plugin(json::parse(process.toUtf8())), allowed);
        QVERIFY(!probe->waitFor("ready").is_null());
        QCOMPARE(dumped(run(*probe, code)), expected);
    }

    void conversations_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // A piece of script that expects the program in p and leaves its remaining output in
        // lines. It compares with null because an empty line is an empty string, which a plain
        // truth test would take for the end.
        const QString readAll = "const lines = []; for (let l; (l = await p.readLine()) !== null;) lines.push(l); ";
        // Writes are joined as a stream: "a\nb" followed by "c\n" gives the lines "a" and "bc".
        // The write after closeStdin is dropped without an error and doesn't show in the output.
        QTest::newRow("write and close the input of cat")
            << "const p = host.spawn('cat'); p.write('a\\nb'); p.write('c\\n'); p.closeStdin(); p.write('late'); " +
                   readAll + "return [lines, await p.wait(), p.pid > 0, await p.readLine()]"
            << "[true,[[\"a\",\"bc\"],0,true,null]]";
        // "\r\n" counts as one break and a lone "\r" as another. The two "\n" after three give the
        // empty line, and last is delivered although no break follows it.
        QTest::newRow("line breaks of every kind, last line without one")
            << "const p = host.spawn('bin/lines.sh'); " + readAll + "return [lines, await p.readLine()]"
            << "[true,[[\"one\",\"two\",\"three\",\"\",\"last\"],null]]";
        // A shell on the way would expand $HOME and *, split "a b" and run the echo. The number 7
        // arrives as text.
        QTest::newRow("arguments reach the program as they are")
            << "const p = host.spawn('bin/args.sh', ['a b', '$HOME', ';echo no', '*', 7]); " + readAll + "return lines"
            << "[true,[\"[a b]\",\"[$HOME]\",\"[;echo no]\",\"[*]\",\"[7]\"]]";
        QTest::newRow("exit code and error output")
            << "const p = host.spawn('bin/fail.sh'); return [await p.wait(), p.errorOutput()]"
            << "[true,[3,\"oops\\n\"]]";
        // The script writes 70000 x and "end\n", 70004 characters. The last 65536 are kept, so the
        // final eight are four x and "end\n".
        QTest::newRow("error output keeps its end")
            << "const p = host.spawn('bin/noisy.sh'); await p.wait(); const e = p.errorOutput(); "
               "return [e.length, e.slice(-8)]"
            << "[true,[65536,\"xxxxend\\n\"]]";
        QTest::newRow("unread lines beyond 10000 are dropped")
            << "const p = host.spawn('bin/many.sh'); await p.wait(); " + readAll + "return [lines.length, lines[9999]]"
            << "[true,[10000,\"10000\"]]";
        // The kill comes right after spawn, before any output was awaited. wait answers with the
        // negative signal number, -9 for SIGKILL, and readLine reports the end instead of hanging.
        QTest::newRow("kill while starting")
            << "const p = host.spawn('cat'); p.kill(); return [await p.wait(), await p.readLine()]"
            << "[true,[-9,null]]";
        QTest::newRow("kill while running")
            << "const p = host.spawn('cat'); p.write('x\\n'); const first = await p.readLine(); p.kill(); "
               "return [first, await p.wait(), await p.readLine()]"
            << "[true,[\"x\",-9,null]]";
        // The file is executable but has no #! line, so it passes the checks of spawn and fails
        // when it is executed. The error therefore arrives through the promises, and both must
        // reject; allSettled collects the two outcomes.
        QTest::newRow("a start that fails")
            << "const p = host.spawn('bin/bad'); const r = await Promise.allSettled([p.readLine(), p.wait()]); "
               "return r.map((x) => [x.status, x.reason.message.startsWith(host.dir + '/bin/bad: ')])"
            << "[true,[[\"rejected\",true],[\"rejected\",true]]]";
        QTest::newRow("the program's path in the plug-in folder")
            << "const p = host.spawn('bin/lines.sh'); await p.wait(); "
               "return [p.path === host.dir + '/bin/lines.sh', Object.isFrozen(p)]"
            << "[true,[true,true]]";
        QTest::newRow("the program's path found on PATH")
            << "const p = host.spawn('cat'); p.closeStdin(); await p.wait(); "
               "return [p.path.startsWith('/'), p.path.endsWith('/cat')]"
            << "[true,[true,true]]";
        // The second line has 16777217 characters, one more than allowed. The script would then
        // sleep for 60 s, so the -9 shows that it was ended. Reading again after the end repeats
        // the error instead of answering null.
        QTest::newRow("an over-long output line ends the program")
            << "const p = host.spawn('bin/long.sh'); const first = await p.readLine(); "
               "const failed = async () => { try { return await p.readLine(); } catch (e) { return e.message; } }; "
               "return [first, await failed(), await p.wait(), await failed()]"
            << "[true,[\"first\",\"an output line of the program is longer than 16777216 characters: the program "
               "was ended\",-9,\"an output line of the program is longer than 16777216 characters: the program was "
               "ended\"]]";
        // The script prints what its own descriptors point to. At least three lines are required,
        // since an empty listing would also contain no socket and pass for the wrong reason.
        QTest::newRow("no descriptor of the worker reaches the program")
            << "const p = host.spawn('bin/fds.sh'); " + readAll +
                   "return [lines.length >= 3, lines.filter((l) => l.startsWith('socket:'))]"
            << "[true,[true,[]]]";
    }

    void conversations()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        auto probe = start(plugin(true), true);
        QVERIFY(!probe->waitFor("ready").is_null());
        QCOMPARE(dumped(run(*probe, code)), expected);
    }

    void tooManyProgramsAndTheKeepTime()
    {
        // The short keep time lets the script see an ended program first held and then forgotten
        // within one call.
        auto probe = start(plugin(true), true, std::nullopt, 200ms);
        QVERIFY(!probe->waitFor("ready").is_null());
        const QString code =
            "const ps = []; for (let i = 0; i < 16; i++) ps.push(host.spawn('cat')); "
            "const refusal = (f) => { try { f(); return 'started' } catch (e) { return e.message } }; "
            "const full = refusal(() => ps.push(host.spawn('cat'))); "
            "ps[0].closeStdin(); const code = await ps[0].wait(); "
            "const kept = refusal(() => ps.push(host.spawn('cat'))); "
            "for (;;) { if (refusal(() => ps.push(host.spawn('cat'))) === 'started') break; "
            "await new Promise((r) => setTimeout(r, 20)); } "
            "const gone = await ps[0].wait().then(() => 'waited', (e) => e.message); "
            "const goneSync = refusal(() => ps[0].kill()); "
            "for (const p of ps.slice(1)) p.kill(); "
            "return [full, code, kept, ps.length, gone, goneSync]";
        // Sixteen programs fill the limit and the next is refused. The first one ends with 0 but
        // still takes a place while it is kept, so kept is a refusal too. The loop tries every 20
        // ms until the 200 ms are over and a start succeeds; the refused tries added nothing, so
        // ps holds 17. From then on the handle of the first program fails both ways, by rejecting
        // wait and by throwing from kill.
        QCOMPARE(dumped(run(*probe, code)),
                 QString("[true,[\"spawn: too many programs\",0,\"spawn: too many programs\",17,"
                         "\"the program has ended\",\"the program has ended\"]]"));
    }

    void environmentOfTheProgram()
    {
        // The variables have to be changed before the worker starts, because a process gets its
        // environment when it is created. The guards stay in the vector so that the changes last
        // to the end of the test.
        std::vector<std::unique_ptr<ScopedEnv>> unset;
        for (const char* name : proxyVariables) unset.push_back(std::make_unique<ScopedEnv>(name, QByteArray()));
        ScopedEnv mark("MELVANTO_TEST_MARK", "kept");
        auto probe = start(plugin(true), true, net::HttpProxy("proxy.test", 3128, {"*.corp.example", "10.0.0.0/8"}));
        QVERIFY(!probe->waitFor("ready").is_null());
        // Cuts at the first "=", so a value that contains one stays whole.
        const Json result = run(*probe,
                                "const p = host.spawn('bin/env.sh'); const seen = {}; "
                                "for (let l; (l = await p.readLine()) !== null;) { const i = l.indexOf('='); "
                                "seen[l.slice(0, i)] = l.slice(i + 1); } return seen");
        QCOMPARE(dumped(result[0]), QString("true"));
        const Json& seen = result[1];
        const std::string proxy = "http://proxy.test:3128";
        for (const char* name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"})
            QCOMPARE(dumped(seen.value(name, Json())), dumped(Json(proxy)));
        const std::string direct = "localhost,127.0.0.1,::1,.corp.example";
        QCOMPARE(dumped(seen.value("NO_PROXY", Json())), dumped(Json(direct)));
        QCOMPARE(dumped(seen.value("no_proxy", Json())), dumped(Json(direct)));
        QCOMPARE(dumped(seen.value("MELVANTO_TEST_MARK", Json())), QString("\"kept\""));
    }

    void programsEndWithTheirWorker_data()
    {
        QTest::addColumn<bool>("orderly");
        QTest::newRow("close") << true;
        QTest::newRow("the worker is killed") << false;
    }

    void programsEndWithTheirWorker()
    {
        QFETCH(bool, orderly);
        auto probe = start(plugin(true), true);
        QVERIFY(!probe->waitFor("ready").is_null());
        // Reading the line "up" proves that the script runs. It then replaces itself with sleep
        // through exec, which keeps the process id, so the id returned is that of the sleeping
        // program.
        const Json result = run(*probe, "const p = host.spawn('bin/sleepy.sh'); await p.readLine(); return p.pid");
        QCOMPARE(dumped(result[0]), QString("true"));
        const qint64 pid = result[1].get<qint64>();
        QVERIFY(pid > 0);
        QVERIFY(alive(pid));
        if (orderly) {
            probe->worker().send(Json::array({"close"}));
            QVERIFY(!probe->waitFor("closed").is_null());
        } else {
            // A killed worker can't run any shut-down code of its own, so the program has to end
            // by other means than the orderly close.
            probe->worker().kill();
        }
        QVERIFY(probe->waitEnded());
        // The program may outlast its worker by a moment, hence the retries. The 10 s stay well
        // below its sleep of 60 s, so it can't pass by simply finishing.
        QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 10000);
    }
};

QTEST_GUILESS_MAIN(TestChildPrograms)
#include "tst_child_programs.moc"
