// PluginSource: a plug-in folder as a music source, over real worker processes.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "core/files.h"
#include "l10n/l10n.h"
#include "net/reach_registry.h"
#include "plugin/plugin_language.h"
#include "plugin/plugin_source.h"
#include "support/gate.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/task_wait.h"
#include "support/test_files.h"

using namespace std::chrono_literals;
using plugin::PluginSource;

namespace {

// Runs a task to its end and folds the outcome into one comparable string: "kind: message" for a
// SourceError, "no error" for success. Another exception type passes through and fails the test.
// The tests hand it a coroutine lambda called on the spot, which drops the call's result to make a
// Task<void>. Those lambdas capture by reference, which holds because the task is waited for here,
// before the temporary lambda goes at the end of the caller's expression.
QString failureOf(QCoro::Task<void>&& task)
{
    try {
        waitTask(std::move(task));
    } catch (const SourceError& error) {
        return sourceErrorKindName(error.kind()) + QStringLiteral(": ") + error.message();
    }
    return QStringLiteral("no error");
}

}  // namespace

// Drives PluginSource through plug-in folders written into one temporary directory, with the data
// directory shared by the tests. Calls go out as coroutine tasks, and waitTask or failureOf turns
// them into values or error strings to compare. The worker limits and the ask handler are global
// to the process, so a test that changes them puts them back, or the tests after it would run with
// the changed ones.
class TestPluginSource : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The false means that the plug-in may run no programs of its own. The data directory is the
    // same for each start, so starting a folder again finds the settings it saved before. A start
    // that fails throws its SourceError out of here.
    std::shared_ptr<PluginSource> start(const QString& folder)
    {
        return waitTask(PluginSource::start(folder, false, dir_.path() + "/data"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        l10n::setL(l10n::l10nForTag("en"));
        plugin::setPluginLanguage("en");
        // Short limits keep the tests that wait for a time-out quick: here a plain call ends after
        // 1s, stream after 2s and signIn after 3s. They apply to the whole process, so tests that
        // need a slow start raise them first and set these again afterwards.
        plugin::workerLimits() = shortLimits();
    }

    // Puts one folder per outcome under a single root. Of the nine, one starts, one is disabled,
    // six fail, and the dot folder is passed over without a word. The result, the two maps and the
    // log are then checked against each other.
    void startPluginsRecordsEveryOutcome()
    {
        const QString root = dir_.path() + "/plugins";
        copyFixturePlugin("echo", root);
        // Its manifest would be good enough to start, so only the leading dot keeps it out. If it
        // were read, the count of started sources or of errors below would be off by one.
        writePlugin(root + "/.staging", {{"id", "staging"}}, {{"index.js", ""}});
        // Claims the id that the echo folder already uses. The name sorts after "echo", so this
        // folder is the one expected to be refused as the duplicate.
        writePlugin(root + "/zz-copy", {{"id", "echo"}}, {{"index.js", ""}});
        writePlugin(root + "/off", {{"name", "Off"}}, {{"index.js", ""}});
        writePlugin(root + "/bad", {{"id", "Bad"}}, {{"index.js", ""}});
        writePlugin(root + "/newer", {{"minAppVersion", "9.0"}, {"name", "Newer"}}, {{"index.js", ""}});
        writeBytes(root + "/empty/index.js", "");
        // Disabled by its folder name, but its manifest does not read: started
        // anyway, so that the error shows.
        writeBytes(root + "/off-broken/plugin.json", "{\"id\": ");
        // The manifest reads well here and the failure comes only when the script is loaded. That
        // is why the expected error carries the plug-in's name "Throws" and a script position, not
        // just the folder's name.
        writePlugin(root + "/throws", {{"name", "Throws"}}, {{"index.js", "throw new Error('no luck');"}});

        QMap<QString, QString> errors;
        QMap<QString, plugin::PluginManifest> disabled;
        QStringList logged;
        const auto log = [&logged](QString folder, QString level, QString message) {
            logged.append(folder + " " + level + ": " + message);
        };
        // The set names two folders to leave off, but only "off" lands in the disabled map;
        // "off-broken" has to appear among the errors instead. Both maps are keyed by the full
        // folder path, while the log gets the bare folder name.
        const auto started = waitTask(
            plugin::startPlugins(root, {}, dir_.path() + "/data", {"off", "off-broken"}, &errors, log, &disabled));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0]->id(), QString("echo"));
        QCOMPARE(disabled.keys(), QStringList{root + "/off"});
        QCOMPARE(errors.value(root + "/zz-copy"), QString("Duplicate plugin id: echo"));
        QCOMPARE(errors.value(root + "/empty"), QString("empty: missing plugin.json"));
        QCOMPARE(errors.value(root + "/newer"), QString("Newer requires Melvanto 9.0 or later"));
        // The colon after the folder name is the full-width one, unlike the ASCII colon in the
        // missing plugin.json text above. The comparison is exact, so swapping one for the other
        // fails the test.
        QCOMPARE(errors.value(root + "/bad"),
                 QString("bad：id \"Bad\" may only contain lowercase letters, digits, and . _ -"));
        QVERIFY2(errors.value(root + "/off-broken").startsWith("off-broken："),
                 qPrintable(errors.value(root + "/off-broken")));
        QCOMPARE(errors.value(root + "/throws"), QString("Throws：Error: no luck (<anonymous> (index.js:1))"));
        // The count also proves what is absent: neither the dot folder, the disabled one nor the
        // running one left an error behind.
        QCOMPARE(errors.size(), 6);
        // An author sees in the log why a plug-in did not start.
        for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
            const QString line = QFileInfo(it.key()).fileName() + " error: " + it.value();
            QVERIFY2(logged.contains(line), qPrintable(line + "\n" + logged.join('\n')));
        }
        waitTask(started[0]->close());
    }

    void callsComeBackAsRecords()
    {
        auto source = start(copyFixturePlugin("echo", dir_.path() + "/calls"));
        // The fixture's "echo" function is missing from this set and can still be reached by
        // invoke below: ops names only the exports known as operations.
        QCOMPARE(source->ops(), QSet<QString>{"search"});
        const SearchResult result = waitTask(source->search("blue", SearchKind::tracks));
        QCOMPARE(result.tracks.size(), 1);
        QCOMPARE(result.tracks[0].name, QString("blue"));
        QCOMPARE(result.tracks[0].source, QString("echo"));

        // The function hands back what it was given, so the difference between input and output is
        // the source's own work: the track nested in a section goes in as {"id":"1"} and comes out
        // with "source":"echo" added.
        const Json tagged = waitTask(source->invoke("echo", {{"sections", {{{"tracks", {{{"id", "1"}}}}}}}}));
        QCOMPARE(dumped(tagged), QString(R"({"sections":[{"tracks":[{"id":"1","source":"echo"}]}]})"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->album("x"); }()),
                 QString("unsupported: album is not exported"));
        waitTask(source->close());
        // A call made after the close fails at once with the stopped message and does not wait for
        // a time-out.
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("echo", Json()); }()),
                 QString("failed: Echo has stopped"));
    }

    void settingsSwitchOperationsAndAreSaved()
    {
        const QString folder = copyFixturePlugin("remote", dir_.path() + "/settings");
        auto source = start(folder);
        // Exported and offered are two things: the operation is in ops because the script has it,
        // yet can refuses it while its switch stands at the default "false".
        QVERIFY(source->ops().contains("comments"));
        QVERIFY(!source->can("comments"));
        const QString file = source->dataDir() + "/settings.json";
        // The first change writes the defaults along with it.
        source->setSetting("server", "http://127.0.0.1:9/");
        // Compares the exact bytes, so the key order counts as well. Only "server" was set, but
        // "comments" is written with its default too.
        QCOMPARE(fileBytes(file), QByteArray("{\"comments\":\"false\",\"server\":\"http://127.0.0.1:9/\"}"));
        source->setSetting("comments", "true");
        QVERIFY(source->can("comments"));
        QCOMPARE(fileBytes(file), QByteArray("{\"comments\":\"true\",\"server\":\"http://127.0.0.1:9/\"}"));
        // A mask of the read and execute bits for group and others. Neither the settings file nor
        // the directory around it may have one of them set.
        const auto othersMay = QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther;
        QCOMPARE(QFile(file).permissions() & othersMay, QFile::Permissions());
        QCOMPARE(QFile(source->dataDir()).permissions() & othersMay, QFile::Permissions());
        waitTask(source->close());

        // The saved values outrank the defaults at the next start.
        auto again = start(folder);
        // The default is "false", so reading "true" shows that the value came from the file and
        // not from the manifest.
        QCOMPARE(again->setting("comments"), QString("true"));
        QCOMPARE(again->setting("server"), QString("http://127.0.0.1:9/"));
        QVERIFY(again->can("comments"));
        waitTask(again->close());
    }

    void canNamesExtraExportsAndSwitchedOffOperations()
    {
        // "suggest" and "played" have no operation of their own, yet are offered.
        const Json settings = Json::array(
            {{{"key", "history"}, {"label", "History"}, {"type", "boolean"}, {"op", "played"}},
             {{"key", "flag"}, {"label", "Flag"}, {"type", "text"}, {"default", "false"}, {"op", "suggest"}}});
        // The script exports three operations and one plain function. "played" hangs on a boolean
        // setting without a default, "suggest" on a text setting whose default happens to be the
        // word "false".
        auto source = start(writePlugin(dir_.path() + "/extras", {{"settings", settings}},
                                        {{"index.js",
                                          "export const suggest = () => [];\n"
                                          "export const played = () => null;\n"
                                          "export const search = () => ({});\n"
                                          "export const helper = () => 1;\n"}}));
        QCOMPARE(source->ops(), (QSet<QString>{"suggest", "played", "search"}));
        const auto offered = [&] {
            QStringList names;
            // The last two names are the negative cases: "helper" is exported but is no operation,
            // and "album" is an operation that this script does not export.
            for (const char* op : {"suggest", "played", "search", "helper", "album"})
                if (source->can(op)) names << op;
            return names;
        };
        // An unset boolean switch is off; only a text setting never switches.
        QCOMPARE(offered(), (QStringList{"suggest", "search"}));
        // Only the exact lowercase "true" switches on, so the list stays as it was until the next
        // change.
        source->setSetting("history", "TRUE");
        QCOMPARE(offered(), (QStringList{"suggest", "search"}));
        source->setSetting("history", "true");
        QCOMPARE(offered(), (QStringList{"suggest", "played", "search"}));
        waitTask(source->close());
    }

    void errorCodesBecomeKinds_data()
    {
        // The column holds a piece of JavaScript source, not the bare code, hence the inner
        // quotes. The row without a code can so pass undefined.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("signIn") << "'signIn'"
                                << "signIn: m";
        QTest::newRow("setup") << "'setup'"
                               << "setup: m";
        QTest::newRow("unavailable") << "'unavailable'"
                                     << "unavailable: m";
        QTest::newRow("unsupported") << "'unsupported'"
                                     << "unsupported: m";
        QTest::newRow("empty") << "''"
                               << "failed: m";
        // Differs from the known code only in its capital S. Codes are matched with case, and an
        // unknown one falls back to the plain failed kind, as an empty or undefined one does.
        QTest::newRow("unknown") << "'SignIn'"
                                 << "failed: m";
        QTest::newRow("none") << "undefined"
                              << "failed: m";
    }

    void errorCodesBecomeKinds()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The code is pasted into the script as an expression. For the signIn row the script reads
        // e.code = 'signIn', and the message "m" has to come through unchanged.
        const QString script = "export function fail() { const e = new Error('m'); e.code = " + code + "; throw e; }";
        auto source = start(writePlugin(dir_.path() + "/codes-" + QString(QTest::currentDataTag()).toLower(), {},
                                        {{"index.js", script.toUtf8()}}));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("fail", Json()); }()), expected);
        waitTask(source->close());
    }

    // What a script throws is shown in a toast or an error line: a huge
    // message is cut in the worker, before it crosses to the program.
    void hugeErrorTextsAreCutBeforeTheyCross()
    {
        // The emoji takes two UTF-16 units, so 32768 of them make a message of 65536 units. A cut
        // at a fixed number of units could fall in the middle of a pair, which the check on the
        // ending looks for.
        const QString folder = writePlugin(dir_.path() + "/huge-error", {{"name", "Huge"}}, {{"index.js", R"(
export function fail() { throw new Error('\u{1F600}'.repeat(1 << 15)); }
)"}});
        auto source = start(folder);
        const QString failure = failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("fail", Json()); }());
        // The allowance is the "failed: " prefix, the longest permitted text and one unit for the
        // ellipsis. Only the first 80 units are printed on failure, to keep a huge text out of the
        // test's output.
        QVERIFY2(failure.size() <= QString("failed: ").size() + plugin::maxErrorText + 1, qPrintable(failure.left(80)));
        QVERIFY(failure.startsWith(QString("failed: ") + QString::fromUtf8("\U0001F600")));
        QVERIFY(failure.endsWith(QString::fromUtf8("\U0001F600…")));
        waitTask(source->close());

        // A main module that fails to load.
        const QString broken = writePlugin(dir_.path() + "/huge-load", {{"name", "Huge"}},
                                           {{"index.js", "throw new Error('x'.repeat(1 << 16));"}});
        QString loadFailure;
        try {
            // The start itself throws here, because the module fails while it is being loaded. No
            // source comes back, so there is nothing to close.
            waitTask(PluginSource::start(broken, false, dir_.path() + "/data"));
        } catch (const SourceError& error) {
            loadFailure = error.message();
        }
        QVERIFY(!loadFailure.isEmpty());
        // The 64 extra units leave room for what is put around the cut text, such as the plug-in's
        // name and the script position.
        QVERIFY2(loadFailure.size() <= 64 + plugin::maxErrorText, qPrintable(loadFailure.left(80)));
    }

    // The worker answers each of these calls, but with a value of the wrong shape. The check
    // belongs to the program's side of the call, which names the plug-in and, for a wrong
    // container, the operation.
    void resultsOfTheWrongShapeFail()
    {
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/shapes"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->home(); }()),
                 QString("failed: Misbehaving.home did not return an object"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->playlists(); }()),
                 QString("failed: Misbehaving.playlists did not return an array"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->stream("x"); }()),
                 QString("failed: Misbehaving returned an invalid stream URL"));
        waitTask(source->close());
    }

    void fileStreamsMustStayInside()
    {
        // The script returns the id it is asked for as the address, so each case below can choose
        // the address by passing it as the track id.
        const QString folder =
            writePlugin(dir_.path() + "/files", {{"name", "Files"}, {"permissions", {{"network", {"example.org"}}}}},
                        {{"index.js", "export const stream = ({id}) => ({url: id});"}, {"audio/a.wav", "RIFF"}});
        writeBytes(dir_.path() + "/outside.wav", "RIFF");
        QVERIFY(QFile::link(folder + "/audio/a.wav", dir_.path() + "/link-in.wav"));
        // This link lies inside the plug-in's folder and leads to a file outside it. A check that
        // looked only at the text of the path would let it through.
        QVERIFY(QFile::link(dir_.path() + "/outside.wav", folder + "/audio/out.wav"));
        auto source = start(folder);
        const auto stream = [&](const QString& url) {
            return failureOf([&]() -> QCoro::Task<void> { co_await source->stream(url); }());
        };
        // The scheme is written in capitals here and in the next case, because schemes are
        // compared without regard to case.
        QCOMPARE(stream("FILE://" + folder + "/audio/a.wav"), QString("no error"));
        QCOMPARE(stream("HTTPS://example.org/a.mp3"), QString("no error"));
        QCOMPARE(stream("file://" + folder + "/audio/out.wav"),
                 QString("failed: Files returned an invalid stream URL"));
        QCOMPARE(stream("file://" + folder + "/audio/gone.wav"),
                 QString("failed: Files returned an invalid stream URL"));
        // The host is one the plug-in may reach, so the refusal is due to the scheme alone.
        QCOMPARE(stream("ftp://example.org/a"), QString("failed: Files returned an invalid stream URL"));
        waitTask(source->close());
    }

    // The program fetches the covers and streams a plug-in names on its
    // behalf: they may lead only where the plug-in's own requests may.
    void coversAndStreamsKeepToTheNetworkPermission_data()
    {
        QTest::addColumn<QStringList>("network");
        QTest::addColumn<bool>("programs");  // declares one and the user allowed it
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        const QStringList none;
        QTest::newRow("no permission, loopback") << none << false << QString("http://127.0.0.1:8080/a") << false;
        QTest::newRow("no permission, any host") << none << false << QString("https://203.0.113.7/a") << false;
        QTest::newRow("any host, not loopback")
            << QStringList{"*"} << false << QString("http://127.0.0.1:8080/a") << false;
        QTest::newRow("any host, not localhost")
            << QStringList{"*"} << false << QString("http://localhost:8080/a") << false;
        QTest::newRow("any host, not the link")
            << QStringList{"*"} << false << QString("http://169.254.1.1/a") << false;
        QTest::newRow("any host") << QStringList{"*"} << false << QString("https://203.0.113.7/a") << true;
        QTest::newRow("a listed host") << QStringList{"*.example.org"} << false << QString("https://img.example.org/a")
                                       << true;
        QTest::newRow("another host") << QStringList{"*.example.org"} << false << QString("https://example.com/a")
                                      << false;
        QTest::newRow("loopback named") << QStringList{"127.0.0.1:8080"} << false << QString("http://127.0.0.1:8080/a")
                                        << true;
        QTest::newRow("loopback, other port")
            << QStringList{"127.0.0.1:8080"} << false << QString("http://127.0.0.1:9/a") << false;
        QTest::newRow("the server setting")
            << QStringList{"{setting:server}"} << false << QString("http://127.0.0.1:8080/a") << true;
        // An allowed program opens loopback without a network pattern, and on a port that is named
        // nowhere.
        QTest::newRow("programs' loopback") << none << true << QString("http://127.0.0.1:9/a") << true;
        QTest::newRow("not a web address") << none << false << QString("covers/a.png") << true;
    }

    void coversAndStreamsKeepToTheNetworkPermission()
    {
        QFETCH(QStringList, network);
        QFETCH(bool, programs);
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        Json permissions = {{"network", Json::array()}};
        for (const QString& pattern : network) permissions["network"].push_back(pattern.toStdString());
        if (programs) permissions["process"] = Json{"srv"};
        // Each row gets a folder of its own, but the id is the same in all of them. The script
        // repeats the asked address in three cover positions, the album, its artist and the
        // track's album, so that a place left unchecked shows.
        const QString folder =
            writePlugin(dir_.path() + "/hosts/" + QTest::currentDataTag(),
                        {{"id", "hosts"},
                         {"name", "Hosts"},
                         {"permissions", permissions},
                         {"settings", {{{"key", "server"}, {"type", "text"}, {"default", "http://127.0.0.1:8080/"}}}}},
                        {{"index.js", R"(
export const album = ({id}) => ({album: {id: 'a', imageUrl: id, artists: [{id: 'r', imageUrl: id}]},
                                 tracks: [{id: 't', album: {id: 'a', imageUrl: id}}]});
export const stream = ({id}) => ({url: id, headers: {'x-token': 'secret'}});
)"}});
        QStringList logged;
        // The flag must go along with the manifest's "process" entry: the row for programs tests a
        // plug-in that declares one and was also granted it.
        auto source = waitTask(PluginSource::start(
            folder, programs, dir_.path() + "/data",
            [&](const QString& level, const QString& message) { logged.append(level + ": " + message); }));
        const AlbumPage page = waitTask(source->album(address));
        // A refused cover does not fail the page. Its address is emptied and the rest of the
        // answer stays, whereas a refused stream fails the call.
        const QString kept = allowed ? address : QString();
        QCOMPARE(page.album.imageUrl, kept);
        QCOMPARE(page.album.artists.value(0).imageUrl, kept);
        QCOMPARE(page.tracks.value(0).album.imageUrl, kept);
        if (address.startsWith("http")) {
            QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->stream(address); }()),
                     allowed ? QString("no error") : QString("failed: Hosts returned an invalid stream URL"));
        }
        // The author learns why.
        const QString host = QUrl(address).host();
        // Two lines cover four refusals, three covers and a stream, so the repeated cover address
        // is not logged each time. For the relative path the host is empty and matches any line,
        // so the 0 there means that nothing at all was logged.
        QCOMPARE(logged.filter(host).size(), allowed ? 0 : 2);
        waitTask(source->close());
    }

    // What a plug-in names is fetched within that plug-in's permission at
    // every hop, not within another's: the program knows who named it. An
    // address no running plug-in named goes only where one of them reaches at
    // every hop; a closed plug-in's addresses are nobody's.
    void theAddressesAPluginNamesKeepToItsPermission()
    {
        const auto writeNamed = [&](const QString& name, const QStringList& network) {
            Json patterns = Json::array();
            for (const QString& pattern : network) patterns.push_back(pattern.toStdString());
            return writePlugin(
                dir_.path() + "/named/" + name,
                {{"id", name.toStdString()}, {"name", name.toStdString()}, {"permissions", {{"network", patterns}}}},
                {{"index.js", R"(
export const album = ({id}) => ({album: {id: 'a', imageUrl: id}, tracks: []});
export const stream = ({id}) => ({url: id});
)"}});
        };
        // The narrow plug-in may reach a single public host. The wide one lists loopback next to
        // "*", since "*" alone does not include this computer.
        auto narrow = start(writeNamed("narrow", {"203.0.113.7"}));
        auto wide = start(writeNamed("wide", {"*", "127.0.0.1"}));
        const QString cover = "http://203.0.113.7/cover.png";
        const QString track = "http://203.0.113.7/track.mp3";
        // These calls are made for their side effect: returning an address is what ties it to the
        // narrow plug-in. Nothing is fetched, as the checks below only ask whether a request would
        // be admitted.
        waitTask(narrow->album(cover));
        waitTask(narrow->stream(track));
        const QUrl toThisComputer("http://127.0.0.1:9/secret");
        const QList<QHostAddress> itself{QHostAddress(QHostAddress::LocalHost)};
        // Plays a request through two hops, first the named address and then a redirect to
        // loopback, with the resolved addresses given by hand. An empty result means both were
        // admitted, and the "first: " prefix tells which hop was refused.
        const auto redirectRefusal = [&](const QString& named) {
            net::HopCheck check = net::ReachRegistry::instance().checkFor(named);
            if (const QString refusal =
                    check.admit(QUrl(named), {QHostAddress("203.0.113.7")}, net::HopCheck::Hop::first);
                !refusal.isEmpty())
                return "first: " + refusal;
            return check.admit(toThisComputer, itself, net::HopCheck::Hop::redirect);
        };
        const QString refused = "redirected to 127.0.0.1:9, which is not in the plugin's network permission";
        // The wide plug-in could follow this redirect, but it did not name the address, so its
        // permission does not help.
        QCOMPARE(redirectRefusal(cover), refused);
        QCOMPARE(redirectRefusal(track), refused);
        QCOMPARE(redirectRefusal("http://203.0.113.7/named-by-nobody.png"), QString());
        waitTask(narrow->close());
        narrow.reset();
        // With the narrow plug-in gone, its cover counts as named by nobody, and the wide one's
        // reach is enough for both hops.
        QCOMPARE(redirectRefusal(cover), QString());
        waitTask(wide->close());
        wide.reset();
        // No running plug-in is left to vouch for the address, so already the first hop is
        // refused. The registry is shared by the process: a source left open elsewhere with enough
        // reach could change this answer.
        QCOMPARE(redirectRefusal(cover), "first: 203.0.113.7 is not in the plugin's network permission");
    }

    void aWorkerThatIgnoresCloseIsEnded()
    {
        // The long entry limit keeps the worker from ending the endless call by itself after 1s,
        // which would give the "did not respond" failure. The short limits return before the
        // close, so that the test does not sit out a long grace.
        plugin::workerLimits().entry = 20s;
        plugin::workerLimits().grace = 20s;
        plugin::workerLimits().call = 60s;
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/stuck"));
        plugin::workerLimits() = shortLimits();
        bool stopped = false;
        source->onStop = [&](PluginSource*) { stopped = true; };
        // The source is passed as a parameter and not captured: a coroutine keeps its parameters
        // in its frame, while the captures would go with this temporary lambda. The copy also
        // keeps the source alive until the call has ended.
        auto spinning = [](std::shared_ptr<PluginSource> s) -> QCoro::Task<void> {
            co_await s->invoke("spin", Json());
        }(source);
        // Gives the call time to reach the worker and start spinning, so that the close meets a
        // worker that cannot listen.
        QTest::qWait(100);
        // A second close waits for the first one's end.
        auto first = source->close();
        auto second = source->close();
        waitTask(std::move(second));
        waitTask(std::move(first));
        QVERIFY(!stopped);  // closing is no stop
        QCOMPARE(failureOf(std::move(spinning)), QString("failed: Misbehaving has stopped"));
    }

    void whatArrivesWhileClosingIsDropped()
    {
        // The busy call holds the worker, so its result and the ask of the
        // prompting call reach the program after the close was sent.
        plugin::workerLimits().entry = 20s;
        plugin::workerLimits().grace = 20s;
        auto source = start(writePlugin(dir_.path() + "/late", {{"name", "Late"}},
                                        {{"index.js",
                                          "export function busy() {\n"
                                          "  const end = Date.now() + 300;\n"
                                          "  while (Date.now() < end) {}\n"
                                          "  return 'late';\n"
                                          "}\n"
                                          "export function prompt() {\n"
                                          "  host.signInPrompt({ text: 'scan' });\n"
                                          "  return 'asked';\n"
                                          "}\n"}}));
        plugin::workerLimits() = shortLimits();
        int asks = 0;
        plugin::pluginAskHandler() = [&](PluginSource*, QString, Json) -> QCoro::Task<Json> {
            ++asks;
            co_return Json();
        };
        // The order matters: the first call keeps the worker busy for 300 ms, so the prompting one
        // waits behind it. Tasks start running when they are created, so both are sent before the
        // close.
        auto busy = source->invoke("busy", Json());
        auto prompt = source->invoke("prompt", Json());
        waitTask(source->close());
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await std::move(busy); }()),
                 QString("failed: Late has stopped"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await std::move(prompt); }()),
                 QString("failed: Late has stopped"));
        QCOMPARE(asks, 0);
        // The handler is global and refers to this test's local counter, so it must not outlive
        // the test.
        plugin::pluginAskHandler().reset();
    }

    void anAskOutlivingItsSourceIsNotAnswered()
    {
        auto source = start(
            writePlugin(dir_.path() + "/asker", {},
                        {{"index.js", "export function prompt() { host.signInPrompt({ text: 'scan' }); return 1; }"}}));
        Gate gate;
        // With the gate closed, the handler stops halfway at gate.pass(), which leaves time to
        // destroy the source under it.
        gate.closed = true;
        PluginSource* asked = nullptr;
        QString ask;
        int answered = 0;
        plugin::pluginAskHandler() = [&](PluginSource* from, QString kind, Json payload) -> QCoro::Task<Json> {
            asked = from;
            ask = kind + " " + dumped(payload);
            co_await gate.pass();
            ++answered;
            co_return Json("done");
        };
        // The script does not wait for the answer to its prompt: the call returns 1 while the
        // handler is still held at the gate.
        QCOMPARE(dumped(waitTask(source->invoke("prompt", Json()))), QString("1"));
        QTRY_COMPARE(gate.waiting(), 1);
        QCOMPARE(asked, source.get());
        // The script gave only a text. The empty "qr" is filled in on the way, so a handler finds
        // both keys.
        QCOMPARE(ask, QString(R"(signInPrompt {"qr":"","text":"scan"})"));
        waitTask(source->close());
        source.reset();
        // The handler ends after the source is gone: nothing is sent, nothing breaks.
        gate.open();
        QTRY_COMPARE(answered, 1);
        plugin::pluginAskHandler().reset();
    }

    void aSourceDroppedWithoutCloseFailsItsCalls()
    {
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/dropped"));
        auto hanging = source->invoke("hang", Json());
        // Drops the last reference held here while the call is pending. The call must then fail as
        // stopped, and not stay open or run into its time-out.
        source.reset();
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await std::move(hanging); }()),
                 QString("failed: Misbehaving has stopped"));
    }

    // Whatever its worker does (here it is stopped and never answers), a
    // call ends at its time-out.
    void everyCallEndsAtItsTimeOut_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("failure");
        // The limit depends on the operation, so there is a row for each of the three lengths, and
        // the message names both the operation and its seconds.
        QTest::newRow("a call") << "search"
                                << "failed: search timed out (1s)";
        QTest::newRow("stream") << "stream"
                                << "failed: stream timed out (2s)";
        QTest::newRow("signIn") << "signIn"
                                << "failed: signIn timed out (3s)";
    }
    void everyCallEndsAtItsTimeOut()
    {
        QFETCH(QString, op);
        QFETCH(QString, failure);
        // The worker's watchdog must not end it on a busy machine, where an
        // entry can take longer than the short limits allow: a call on an
        // ended worker fails at once as stopped, not at its time-out.
        plugin::workerLimits().entry = 20s;
        // These functions would return at once, so a time-out can only come from the halted
        // process and not from a slow script.
        auto source = start(writePlugin(dir_.path() + "/halted-" + op, {{"id", "halted"}, {"name", "Halted"}},
                                        {{"index.js",
                                          "export const search = () => ({});\n"
                                          "export const stream = () => ({});\n"
                                          "export const signIn = () => null;\n"}}));
        plugin::workerLimits() = shortLimits();
        const QList<qint64> pids = pluginWorkerPids("halted");
        QCOMPARE(pids.size(), 1);
        // A source that goes kills its worker, stopped or not.
        QCOMPARE(::kill(pid_t(pids[0]), SIGSTOP), 0);
        // The signal takes effect a little later than kill returns. Without waiting for the
        // stopped state 'T', the worker might still answer the call.
        QTRY_COMPARE(processState(pids[0]), 'T');
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke(op, Json()); }()), failure);
        // Lets the worker run again, so that it can take part in the close.
        QCOMPARE(::kill(pid_t(pids[0]), SIGCONT), 0);
        waitTask(source->close());
    }

    // Text the plug-in holds that is not well-formed crosses as U+FFFD, both
    // ways: a name with a lone surrogate reaches the page, and a query with
    // one reaches the script.
    void illFormedTextCrossesAsReplacementCharacters()
    {
        // The doubled backslash passes through C++ as one, so the lone surrogate comes into being
        // in the script and has to survive the way to the program.
        auto source = start(writePlugin(
            dir_.path() + "/ill-formed", {{"id", "illformed"}, {"name", "Ill-formed"}},
            {{"index.js",
              "export const album = () => ({ album: { id: 'a', name: 'A\\ud800' },\n"
              "  tracks: [{ id: 't', name: 'x\\ud800' }] });\n"
              "export const search = (p) => ({ tracks: [{ id: 't', name: p.query + '|' + p.query.length }] });\n"}}));
        const QString replacement(QChar::ReplacementCharacter);
        const AlbumPage page = waitTask(source->album("a"));
        QCOMPARE(page.album.name, "A" + replacement);
        QCOMPARE(page.tracks.size(), 1);
        QCOMPARE(page.tracks[0].name, "x" + replacement);
        const SearchResult found = waitTask(source->search(QString("q") + QChar(0xD800), SearchKind::tracks));
        QCOMPARE(found.tracks.size(), 1);
        // The query is two units long, "q" and the surrogate. The length of 2 seen by the script
        // shows that the bad unit was replaced one for one, neither dropped nor widened.
        QCOMPARE(found.tracks[0].name, "q" + replacement + "|2");
        waitTask(source->close());
    }

    void aStopIsReportedOnce()
    {
        auto source = start(copyFixturePlugin("misbehaving", dir_.path() + "/stop"));
        int stops = 0;
        source->onStop = [&](PluginSource*) { ++stops; };
        QCOMPARE(failureOf([&]() -> QCoro::Task<void> { co_await source->invoke("spin", Json()); }()),
                 QString("failed: Plugin did not respond within 1s and was disabled"));
        // The call's failure and the stop report need not arrive together, so the test waits for
        // the report. The count after the close must still be 1: closing a source that has stopped
        // adds no second report.
        QTRY_COMPARE(stops, 1);
        QCOMPARE(*source->stopReason(), QString("Plugin did not respond within 1s and was disabled"));
        waitTask(source->close());
        QCOMPARE(stops, 1);
    }
};

// Starts a core application without a window system, which is enough here: the tests need an event
// loop for the tasks and worker processes, but no display.
QTEST_GUILESS_MAIN(TestPluginSource)
#include "tst_plugin_source.moc"
