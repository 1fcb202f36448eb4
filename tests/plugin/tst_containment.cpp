// Hostile and broken plug-ins against real worker processes: files that lead
// out of their folder or never answer, loopback services behind "*", programs
// that leave programs behind, work nobody asked for, floods of pages and
// console lines, results no source sends.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "core/external_opener.h"
#include "l10n/l10n.h"
#include "plugin/descendants.h"
#include "plugin/frame_channel.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_locale.h"
#include "plugin/plugin_manifest.h"
#include "plugin/plugin_source.h"
#include "plugin/worker/worker_host.h"
#include "support/english.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/loopback_name.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"

using namespace std::chrono_literals;
using plugin::PluginSource;

namespace {

// Runs the body of an async function with S: the test server's base address.
const QByteArray containmentRunner = R"(
const AsyncFunction = (async () => {}).constructor;
export function run(p) { return new AsyncFunction('S', p.code)(p.s); }
)";

// mkfifo does not create missing folders, so the parent comes first. Nothing here opens the pipe
// for writing, so a reader that opens it in blocking mode waits for good, and that is the trap
// these tests set.
void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// The target is stored in the link as given, so a relative one is resolved from the folder that
// holds the link: "../../prefs.json" in locales/ climbs out of locales/ and then out of the
// plug-in folder.
void makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).path());
    QVERIFY(QFile::link(target, link));
}

// A zombie ('Z') counts as ended: it runs no more code and only waits for its parent to collect
// its exit status.
bool ended(qint64 pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// Gives 0 when the stat file cannot be opened, for instance because the process is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last ")". In "42 (sh) S 17 9" the four characters ")", " ", "S"
    // and " " are skipped, the rest starts with "17", and that is the result.
    return text.mid(text.lastIndexOf(')') + 4).split(' ').value(0).toLongLong();
}

// Worker processes of plug-ins below this test right now.
int liveWorkers()
{
    int count = 0;
    // The list is a snapshot: a process that ends before its comm file is opened fails to open and
    // is simply not counted.
    for (const pid_t pid : plugin::descendants::of(::getpid())) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // Only the start is compared, since comm ends in a newline and the kernel cuts the name to
        // 15 characters.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("plugin:")) ++count;
    }
    return count;
}

// Takes the place of the system's opener: it launches nothing, reports success and keeps the
// addresses in the order they came, so a test can tell which pages got through.
class RecordingOpener : public platform::ExternalOpener {
public:
    bool openWebAddress(const QUrl& address) override
    {
        opened.append(address.toString());
        return true;
    }
    bool openFolder(const QString&) override { return false; }
    QStringList opened;
};

}  // namespace

// Each test builds its own plug-in folder below dir_ and runs it either in a bare worker through
// WorkerProbe or as a source, the way the program starts it. The server, the language and the
// default limits are set once in initTestCase and shared, so a test that needs other limits passes
// its own copy to the probe.
class TestContainment : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Serves all tests and rows, so its request counts keep growing; a check must compare with the
    // count taken before the call.
    HttpTestServer server_;
    int plugins_ = 0;

    // Only makes up the path and creates nothing. The running number gives each plug-in a parent
    // of its own, so a test may put files beside the folder without meeting those of another row:
    // the second call with "plugins" gives <dir>/2/plugins.
    QString newFolder(const QString& name = QStringLiteral("p"))
    {
        return dir_.path() + "/" + QString::number(++plugins_) + "/" + name;
    }

    // ok: [true, value]; failure: [false, message].
    Json run(WorkerProbe& probe, const QString& code)
    {
        // A reply is an array with the success flag at index 2 and the value at index 3; on
        // failure index 3 is itself an array whose second element is the message. The server
        // address travels as "s" and reaches the code under the name S.
        const Json result = probe.call("run", {{"code", json::toStd(code)}, {"s", json::toStd(server_.url(""))}});
        // Without a reply this plain string comes back. It equals none of the expected pairs, so
        // the comparison fails with readable text instead of indexing into nothing.
        if (!result.is_array()) return Json("no result");
        if (result[2] == true) return Json::array({true, result[3]});
        return Json::array({false, result[3][1]});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Expected error texts are built with english(), so the program has to speak the same
        // language.
        l10n::setL(english());
        plugin::setPluginLanguage("en");
        // Replaces the limits for the whole test process. Tests that go through startPlugins or
        // PluginSource::start hand over no limits and depend on this.
        plugin::workerLimits() = shortLimits();
        // Both redirects lead to /x on this same server, so a redirect that was wrongly followed
        // would show up in the count for "/x". Other paths answer "reached".
        server_.setHandler([this](const HttpTestRequest& r) {
            if (r.path() == "/to-zero") {
                HttpTestResponse moved = HttpTestResponse::withStatus(302);
                moved.headers.append({"Location", QStringLiteral("http://0.0.0.0:%1/x").arg(server_.port()).toUtf8()});
                return moved;
            }
            if (r.path() == "/to-name") {
                HttpTestResponse moved = HttpTestResponse::withStatus(302);
                moved.headers.append(
                    {"Location", QStringLiteral("http://%1:%2/x").arg(loopbackName()).arg(server_.port()).toUtf8()});
                return moved;
            }
            return HttpTestResponse::ok("reached");
        });
    }

    // A table in locales/ is read only when it is a regular file inside the
    // plug-in folder: the worker's "t" and the program's own lookups alike.
    void localeTablesStayInside_data()
    {
        // "Hi" comes only from the table inside the folder. "Hello" is the key itself, returned
        // when no table was accepted.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a file") << "file"
                                << "Hi";
        QTest::newRow("a link inside") << "link inside"
                                       << "Hi";
        QTest::newRow("a link to the settings file") << "link outside"
                                                     << "Hello";
        QTest::newRow("a link found by the region scan") << "scanned link outside"
                                                         << "Hello";
        QTest::newRow("a pipe") << "pipe"
                                << "Hello";
    }
    void localeTablesStayInside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString folder = newFolder();
        writePlugin(folder, Json::object(), {{"index.js", "export const t = (p) => host.t(p.text);"}});
        // Where a table leaking the MCP token would come from.
        writeBytes(folder + "/../prefs.json", R"({"Hello":"token 1234"})");
        writeBytes(folder + "/tables/en.json", R"({"Hello":"Hi"})");
        if (kind == "file") writeBytes(folder + "/locales/en.json", R"({"Hello":"Hi"})");
        if (kind == "link inside") makeLink("../tables/en.json", folder + "/locales/en.json");
        if (kind == "link outside") makeLink("../../prefs.json", folder + "/locales/en.json");
        // The locale asked for is en-US and there is no en.json in this row, so only a search
        // through other regions of the language can come upon this file.
        if (kind == "scanned link outside") makeLink("../../prefs.json", folder + "/locales/en-GB.json");
        if (kind == "pipe") makeFifo(folder + "/locales/en.json");

        // With the pipe row, getting "ready" and an answer at all is part of the check: a blocking
        // read would give neither.
        WorkerProbe probe(folder, shortLimits(), "en-US");
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(probe.call("t", {{"text", "Hello"}})[3]), dumped(Json(json::toStd(expected))));
        // The next lookup runs in the program, not in the worker; an emptied cache makes it go to
        // the folder again.
        plugin::clearPluginLocaleCache();
        QCOMPARE(plugin::pluginTranslate(folder, "en-US", "Hello"), expected);
    }

    // Modules obey the same rule, and a pipe among them is refused at once.
    void modulesStayInside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a pipe") << "pipe"
                                << "could not load module 'lib.js': lib.js: is not a regular file";
        QTest::newRow("a link out") << "link outside"
                                    << "could not load module 'lib.js': outside the plugin: lib.js";
    }
    void modulesStayInside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString folder = newFolder();
        writePlugin(folder, Json::object(), {{"index.js", containmentRunner}});
        // A valid module, so that loading it can fail for its place alone and not for its content.
        writeBytes(folder + "/../outside.js", "export default 1;");
        if (kind == "pipe") makeFifo(folder + "/lib.js");
        if (kind == "link outside") makeLink("../outside.js", folder + "/lib.js");
        WorkerProbe probe(folder);
        QVERIFY(!probe.waitFor("ready").is_null());
        // The import runs inside the call and not at the top of index.js. The worker thus becomes
        // ready first, and the refusal comes back as the failure of this one call, with its
        // message.
        QCOMPARE(dumped(run(probe, "await import('lib.js')")), dumped(Json::array({false, json::toStd(expected)})));
    }

    // plugin.json as a pipe would hold the program at start for good; as a
    // link out of the folder it is another folder's manifest.
    void manifestsThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("starts");
        QTest::newRow("a pipe") << "pipe" << false;
        QTest::newRow("a link out of the folder") << "link outside" << false;
        QTest::newRow("a link inside the folder") << "link inside" << true;
    }
    void manifestsThatAreNoFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, starts);
        const QString root = newFolder("plugins");
        const QString folder = root + "/odd";
        // The main module is present in each row, so the rows differ in plugin.json alone.
        writeBytes(folder + "/index.js", "");
        // Carries the id "odd", the same as the folder's name, so a link that was followed would
        // bring in a manifest that fits the folder.
        writePlugin(root + "/../elsewhere", {{"id", "odd"}}, {{"index.js", ""}});
        writePlugin(folder + "/real", {{"id", "odd"}}, {});
        if (kind == "pipe") makeFifo(folder + "/plugin.json");
        if (kind == "link outside") makeLink("../../elsewhere/plugin.json", folder + "/plugin.json");
        if (kind == "link inside") makeLink("real/plugin.json", folder + "/plugin.json");
        // A sound neighbour: it must start in each row, which shows that a bad manifest costs only
        // its own plug-in.
        copyFixturePlugin("echo", root);

        QMap<QString, QString> errors;
        const auto started = waitTask(plugin::startPlugins(root, {}, dir_.path() + "/data", {}, &errors, {}, nullptr));
        QStringList ids;
        for (const auto& source : started) ids.append(source->id());
        QCOMPARE(ids, starts ? QStringList({"echo", "odd"}) : QStringList({"echo"}));
        // Errors are keyed by the plug-in's folder. A missing key reads as an empty string, which
        // is what the row that starts expects.
        QCOMPARE(errors.value(folder), starts ? QString() : english().pluginErrNoManifestDir("odd"));
        // Ends the workers before the next test; pluginsStartSideBySide counts the live workers
        // below this process and would count leftovers too.
        for (const auto& source : started) waitTask(source->close());
    }

    // "*" never reaches this computer: not by the unspecified address, not
    // by a name that resolves to loopback, not by a redirect. A pattern that
    // names the host does.
    void loopbackNeedsAnExplicitPattern_data()
    {
        QTest::addColumn<QStringList>("patterns");  // "SELF": 127.0.0.1:<port>, "NAME": a loopback name
        QTest::addColumn<QString>("url");           // "PORT": the server's port
        QTest::addColumn<QString>("refused");       // the host named in the refusal, "" when allowed
        QTest::addColumn<bool>("redirect");
        QTest::newRow("unspecified IPv4") << QStringList{"*"} << "http://0.0.0.0:PORT/x"
                                          << "0.0.0.0" << false;
        QTest::newRow("unspecified IPv6") << QStringList{"*"} << "http://[::]:PORT/x"
                                          << "::" << false;
        // The expected host is taken from QUrl, because the refusal names the host as QUrl writes
        // it and that need not be the "0" typed here.
        QTest::newRow("the number 0") << QStringList{"*"} << "http://0:PORT/x" << QUrl("http://0/").host() << false;
        QTest::newRow("a name on this computer") << QStringList{"*"} << "http://NAME:PORT/x"
                                                 << "NAME" << false;
        // "SELF" lets the first request through to the server, so what is refused is the target of
        // the redirect and not the starting address.
        QTest::newRow("redirected to 0.0.0.0") << QStringList{"*", "SELF"} << "http://127.0.0.1:PORT/to-zero"
                                               << "0.0.0.0" << true;
        QTest::newRow("redirected to a name on this computer")
            << QStringList{"*", "SELF"} << "http://127.0.0.1:PORT/to-name"
            << "NAME" << true;
        QTest::newRow("localhost named") << QStringList{"localhost"} << "http://localhost:PORT/x"
                                         << "" << false;
        QTest::newRow("127.0.0.1 named") << QStringList{"127.0.0.1"} << "http://127.0.0.1:PORT/x"
                                         << "" << false;
        QTest::newRow("the name named") << QStringList{"NAME"} << "http://NAME:PORT/x"
                                        << "" << false;
    }
    void loopbackNeedsAnExplicitPattern()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QString, url);
        QFETCH(QString, refused);
        QFETCH(bool, redirect);
        const QString name = loopbackName();
        // Looks for the placeholder in all three texts, so only rows that need such a name are
        // skipped; the others run on a computer without one.
        if ((url + patterns.join(' ') + refused).contains("NAME") && name.isEmpty())
            QSKIP("no name of this computer besides localhost in /etc/hosts");
        const QString port = QString::number(server_.port());
        Json network = Json::array();
        for (const QString& pattern : patterns) {
            // "SELF" becomes a pattern with a port, the others stay without one. The pattern is
            // copied first because replace() changes the string it is called on.
            network.push_back(
                json::toStd(pattern == "SELF" ? "127.0.0.1:" + port : QString(pattern).replace("NAME", name)));
        }
        url.replace("PORT", port).replace("NAME", name);
        refused.replace("NAME", name);
        const QString folder =
            writePlugin(newFolder(), {{"permissions", {{"network", network}}}}, {{"index.js", containmentRunner}});

        // Counts /x alone: in the redirect rows the first request does reach the server, under
        // another path.
        const int before = server_.requestCount("/x");
        WorkerProbe probe(folder);
        QVERIFY(!probe.waitFor("ready").is_null());
        const Json result = run(probe, "return (await fetch('" + url + "')).text()");
        if (refused.isEmpty()) {
            QCOMPARE(dumped(result), QString(R"([true,"reached"])"));
            return;
        }
        const QString text =
            redirect ? "fetch: redirected to " + refused + ", which is not in the plugin's network permission"
                     : "fetch: " + refused + " is not in the plugin's network permission";
        QCOMPARE(dumped(result), dumped(Json::array({false, json::toStd(text)})));
        // The error text could also come after the request was made. An unchanged count shows that
        // nothing arrived at the server.
        QCOMPARE(server_.requestCount("/x"), before);
    }

    // What a program leaves behind belongs to the worker and ends with it,
    // however the worker ends.
    void programsEndWithTheWorker_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("closed") << "closed";
        QTest::newRow("killed") << "killed";
        QTest::newRow("crashed") << "crashed";
    }
    void programsEndWithTheWorker()
    {
        QFETCH(QString, end);
        // The shell puts sleep in the background, prints its process id through $! and exits.
        // Sending sleep's output to /dev/null matters: otherwise it would inherit the shell's
        // output pipe and keep it open for 300 seconds.
        const QString folder = writePlugin(newFolder(), {{"permissions", {{"process", true}}}}, {{"index.js", R"(
export async function orphan() {
  const p = host.spawn('/bin/sh', ['-c', 'sleep 300 >/dev/null 2>&1 & echo $!']);
  const pid = await p.readLine();
  await p.wait();
  return Number(pid);
}
)"}});
        // Programs need both the permission in the manifest and this switch in the boot data, so
        // the test sets the two together.
        WorkerProbe probe(folder, shortLimits(), "en", {}, [](plugin::Boot& boot) { boot.allowPrograms = true; });
        QVERIFY(!probe.waitFor("ready").is_null());
        const Json result = probe.call("orphan");
        QVERIFY2(result.is_array() && result[2] == true, qPrintable(dumped(result)));
        const qint64 orphan = result[3].get<qint64>();
        // Makes the last check mean something: a sleep that had never run would count as ended as
        // well.
        QVERIFY(!ended(orphan));
        // Its shell has ended: the worker, not the system, took it in.
        QTRY_COMPARE(parentOf(orphan), probe.worker().pid());

        if (end == "closed") probe.worker().send(Json::array({"close"}));
        if (end == "killed") probe.worker().kill();
        // Sent from outside, the signal stands for a crash inside the worker.
        if (end == "crashed") QCOMPARE(::kill(pid_t(probe.worker().pid()), SIGSEGV), 0);
        QVERIFY(probe.waitEnded());
        // The worker's end and that of the orphan are separate events, so the orphan gets some
        // time to go.
        QTRY_VERIFY(ended(orphan));
    }

    // The cap on programs counts what they started in turn.
    void theProgramCapCountsWhatProgramsLeftBehind()
    {
        // "started" is printed after the loop, so once the line is read all sixteen sleeps exist.
        // Waiting for the shell takes it out of the count, which leaves the cap to be filled by
        // the sixteen alone. The next spawn must then throw at once, and its message is returned.
        const QString folder = writePlugin(newFolder(), {{"permissions", {{"process", true}}}}, {{"index.js", R"(
export async function many() {
  const p = host.spawn('/bin/sh', ['-c', 'for i in $(seq 16); do sleep 300 >/dev/null 2>&1 & done; echo started']);
  await p.readLine();
  await p.wait();
  try { host.spawn('/bin/sh', ['-c', 'true']); return 'started another'; } catch (e) { return e.message; }
}
)"}});
        WorkerProbe probe(folder, shortLimits(), "en", {}, [](plugin::Boot& boot) { boot.allowPrograms = true; });
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(probe.call("many")[3]), QString(R"("spawn: too many programs")"));
        // Ending the worker also ends the sixteen sleeps, which would otherwise run on for 300
        // seconds.
        probe.worker().send(Json::array({"close"}));
        QVERIFY(probe.waitEnded());
    }

    // A chain of timers keeps a core busy with no call in flight: the worker
    // is stopped like one that overran a call.
    void workNobodyAskedForIsStopped()
    {
        // Each turn of the chain is tiny and sets up the next, so no single entry ever runs too
        // long; only the sum of the work gives it away. It starts at load, before any call.
        const QString folder = writePlugin(newFolder(), Json::object(), {{"index.js", R"(
const spin = () => setTimeout(spin, 0);
spin();
export const echo = (p) => p;
)"}});
        WorkerProbe probe(folder);
        QVERIFY(!probe.waitFor("ready").is_null());
        const QString text = english().pluginErrTimeoutDisabled(1);
        QCOMPARE(dumped(probe.waitFor("broken", 0, 30000)), dumped(Json::array({"broken", json::toStd(text)})));
        // A call made after the stop is answered with the same text instead of being left without
        // a reply.
        QCOMPARE(dumped(probe.call("echo", {{"x", 1}})[3]), dumped(Json::array({"", json::toStd(text)})));
    }

    // Plug-ins start side by side: three that spin at load run at the same
    // time, and the one beside them starts without waiting for them.
    void pluginsStartSideBySide()
    {
        const QString root = newFolder("plugins");
        // The endless loop runs while the module loads, so these three can never become ready and
        // have to be given up by the time limit.
        for (const char* name : {"a-spin", "b-spin", "c-spin"})
            writePlugin(root + "/" + QString::fromLatin1(name), Json::object(), {{"index.js", "for (;;) {}"}});
        copyFixturePlugin("echo", root);

        int most = 0;
        QTimer watch;
        // Samples every 5 ms from the event loop, which runs while waitTask waits. The highest
        // count is kept, since workers come and go between samples.
        connect(&watch, &QTimer::timeout, this, [&] { most = std::max(most, liveWorkers()); });
        watch.start(5);
        QMap<QString, QString> errors;
        const auto started = waitTask(plugin::startPlugins(root, {}, dir_.path() + "/data", {}, &errors, {}, nullptr));
        watch.stop();
        QCOMPARE(started.size(), 1);
        QCOMPARE(errors.size(), 3);
        // Three spinning workers and echo make four. That count is reached only if all of them
        // were alive at the same moment.
        QVERIFY2(most >= 4, qPrintable(QString::number(most)));
        for (const auto& source : started) waitTask(source->close());
    }

    // A plug-in opens a few pages, not one opener process per call.
    void pagesOpenAtAModestRate()
    {
        RecordingOpener opener;
        // Set before the plug-in starts, so that none of its calls can reach the real opener.
        platform::setExternalOpener(&opener);
        const QString folder = writePlugin(newFolder(), Json::object(), {{"index.js", R"(
export function open() {
  for (let i = 0; i < 200; i++) host.openURL('https://example.org/' + i);
  return 'asked';
}
)"}});
        auto source = waitTask(PluginSource::start(folder, false, dir_.path() + "/data"));
        QStringList warnings;
        // Gathers only warnings; there should be one for each page that was not opened.
        source->onLog = [&](const QString& level, const QString& message) {
            if (level == "warn") warnings.append(message);
        };
        // The call succeeds although most pages are refused: openURL does not throw, it leaves a
        // warning in the log.
        QCOMPARE(dumped(waitTask(source->invoke("open", Json()))), QString(R"("asked")"));
        // 200 calls less the 3 allowed leave 197 warnings. They may arrive after the answer, hence
        // the retry.
        QTRY_COMPARE(warnings.size(), 200 - int(PluginSource::maxOpenedPages));
        // The first three are opened, in order; later ones do not push them out.
        QCOMPARE(opener.opened,
                 QStringList({"https://example.org/0", "https://example.org/1", "https://example.org/2"}));
        QVERIFY2(warnings.last().startsWith("openURL: more than 3 pages within 10 s; not opened: "),
                 qPrintable(warnings.last()));
        waitTask(source->close());
        platform::setExternalOpener(nullptr);
    }

    // One plug-in's console flood leaves the log to everyone else.
    void consoleFloodsAreCut()
    {
        const QString folder = writePlugin(newFolder(), Json::object(), {{"index.js", R"(
export function flood() {
  console.log('x'.repeat(100000));
  for (let i = 0; i < 20000; i++) console.log('line ' + i);
  return 'done';
}
)"}});
        plugin::WorkerLimits limits = shortLimits();
        // Twenty thousand console lines in one entry: seconds on a busy machine.
        limits.entry = heavyEntryBudget(10s);
        // The call contains the entry, so its limit has to be the longer one, or it would strike
        // first.
        limits.call = limits.entry + 10s;
        WorkerProbe probe(folder, limits);
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(probe.call("flood", Json(), int(limits.call.count()))[3]), QString(R"("done")"));
        QVERIFY(!probe.waitFor("log", 0, 20000).is_null());
        // Every line is passed on or counted in a "dropped" line.
        const QRegularExpression droppedLine(
            QStringLiteral("^(\\d+) console lines dropped \\(more than 100 a second\\)$"));
        // QTRY evaluates its condition again and again, so both counts start from zero each time
        // and the whole message list is gone through anew. The first text is kept once found.
        const auto tally = [&](int& passed, int& dropped, QString& first) {
            passed = dropped = 0;
            for (const Json& m : probe.messages()) {
                if (m[0] != "log") continue;
                const QString text = json::toQString(m[2].get<std::string>());
                if (first.isEmpty()) first = text;
                // A "dropped" line stands for as many lines as it names: "250 console lines
                // dropped (more than 100 a second)" adds 250, while any other log line adds 1.
                if (const auto match = droppedLine.match(text); match.hasMatch())
                    dropped += match.captured(1).toInt();
                else
                    ++passed;
            }
        };
        int passed = 0;
        int dropped = 0;
        QString first;
        // The comma operator recounts before each comparison. The long line and the 20000 numbered
        // ones make 20001.
        QTRY_VERIFY_WITH_TIMEOUT((tally(passed, dropped, first), passed + dropped == 20001), 10000);
        // How many lines pass depends on how long the flood takes, so only a lower bound is
        // checked here.
        QVERIFY2(dropped > 10000, qPrintable(QString::number(dropped)));
        // The line of 100000 characters is cut to 8192 and marked with an ellipsis.
        QCOMPARE(first, QString(8192, 'x') + QStringLiteral("…"));
    }

    // A result no source sends is refused in the worker with a clear error;
    // a large one that fits arrives whole.
    void resultsHaveALimit()
    {
        // "big" is one string of 33 * 1024 * 1024 characters, while "many" gives as many tracks as
        // asked for, so one plug-in serves both sides of the limit.
        const QString folder = writePlugin(newFolder(), {{"name", "Big"}}, {{"index.js", R"(
export const big = () => 'x'.repeat(33 * 1024 * 1024);
export const many = (p) => ({ tracks: Array.from({ length: p.n }, (_, i) => ({ id: String(i), name: 'Track ' + i })) });
)"}});
        plugin::WorkerLimits limits = shortLimits();
        // Building and measuring 33 MB takes seconds on a busy machine; the
        // limits leave it room, the check is about the size alone.
        limits.entry = 60s;
        limits.call = 90s;
        WorkerProbe probe(folder, limits);
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(probe.call("big", Json(), 90000)[3]),
                 dumped(Json::array({"", json::toStd(english().pluginErrResultTooLarge(
                                             "Big", "big", plugin::FrameChannel::maxResultBytes / 1024 / 1024))})));

        // Parsed off the main loop (it is larger than that threshold), in order with the rest.
        const qint64 large = probe.send("many", {{"n", 20000}});
        // Sent without waiting for the large one, so that both are under way and the short answer
        // has a chance to overtake.
        const qint64 small = probe.send("many", {{"n", 1}});
        const Json result = probe.resultOf(large);
        QCOMPARE(result[3]["tracks"].size(), size_t(20000));
        // The last track shows that the end of the result arrived too, not just the right number
        // of elements.
        QCOMPARE(dumped(result[3]["tracks"][19999]), QString(R"({"id":"19999","name":"Track 19999"})"));
        QVERIFY(!probe.resultOf(small).is_null());
        qsizetype at = -1;
        for (qsizetype i = 0; i < probe.messages().size(); ++i)
            if (probe.messages()[i][0] == "result" && probe.messages()[i][1] == small) at = i;
        // The large answer must stand directly before the small one. "at > 0" also covers -1, when
        // the small one was not found, and keeps the index at - 1 valid.
        QVERIFY(at > 0 && probe.messages()[at - 1][1] == large);
    }
};

// Gives the tests an event loop without a display. The .moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestContainment)
#include "tst_containment.moc"
