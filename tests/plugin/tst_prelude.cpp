// What scripts see: the web-like globals, the frozen host object and the
// hidden entry object, in real worker processes.
#include <QTemporaryDir>
#include <QTest>

#include "l10n/l10n.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"

namespace {

// AsyncFunction is no global, so it is reached through the constructor of an async arrow. Each
// code string becomes the body of such a function, which lets rows use await and return, with A
// bound to the test server's base address. A throw inside the body turns into a rejected call.
const QByteArray preludeRunner =
    "const AsyncFunction = (async () => {}).constructor;\n"
    "export function run(p) { return new AsyncFunction('A', p.code)(p.a); }\n";

}  // namespace

// One local HTTP server and one temporary directory serve all the tests, while workers are started
// anew inside each test. The table-driven tests compare dumped JSON text, so a value's type and
// its order in an array count as much as its content.
class TestPrelude : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    HttpTestServer server_;
    // Numbers the plugin folders p1, p2 and so on, so that no row of globals() writes into another
    // row's folder.
    int plugins_ = 0;

    // Has no trailing slash: rows append paths such as '/j' themselves.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.port()); }

    // Reduces a call's answer to [true, value] or [false, message]. Index 2 of the answer is the
    // success flag and index 3 the value or an error array, whose element 1 is the message. An
    // answer that is no array becomes the string "no result", so the comparison fails with
    // readable text instead of indexing into nothing.
    Json run(WorkerProbe& probe, const QString& code)
    {
        const Json result = probe.call("run", {{"code", json::toStd(code)}, {"a", json::toStd(base())}});
        if (!result.is_array()) return Json("no result");
        if (result[2] == true) return Json::array({true, result[3]});
        return Json::array({false, result[3][1]});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        l10n::setL(l10n::l10nForTag("en"));
        // Echoes the requested path as JSON, so a row can tell which address was really fetched.
        // The answer to /hold is kept back until releaseHeld(), which leaves abort and timeout as
        // the way for such a fetch to end.
        server_.setHandler([](const HttpTestRequest& r) {
            HttpTestResponse response = HttpTestResponse::ok("{\"path\":\"" + r.path() + "\"}", "application/json");
            response.hold = r.path() == "/hold";
            return response;
        });
    }

    void globals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no __host") << "return typeof __host + ' ' + ('__host' in globalThis)"
                                   << "[true,\"undefined false\"]";
        // Strict mode is essential here: in sloppy mode a write to a frozen property is silently
        // ignored, and each attempt would report 'changed' instead of a TypeError.
        QTest::newRow("host members are frozen") << "'use strict'; const out = []; for (const f of [() => { "
                                                    "host.storage.get = 1 }, () => { host.crypto.md5 = 1 }, "
                                                    "() => { host.language = 1 }, () => { console.log = 1 }]) { try { "
                                                    "f(); out.push('changed') } catch (e) { out.push(e.name) } } "
                                                    "return out"
                                                 << "[true,[\"TypeError\",\"TypeError\",\"TypeError\",\"TypeError\"]]";
        QTest::newRow("host and console can be replaced")
            << "const h = host; globalThis.host = 1; globalThis.console = 2; const r = [host, console]; "
               "globalThis.host = h; return r"
            << "[true,[1,2]]";
        // Writes and deletes may either throw or be ignored, so errors are swallowed and just the
        // final state is checked. The last element shows that the entry object is not enumerable.
        QTest::newRow("__mlv stays")
            << "try { globalThis.__mlv = 1 } catch (e) {} try { delete globalThis.__mlv } catch (e) {} "
               "try { __mlv.call = null } catch (e) {} return [typeof __mlv, typeof __mlv.call, "
               "Object.keys(globalThis).includes('__mlv')]"
            << "[true,[\"object\",\"function\",false]]";
        // 'late' is registered first yet must finish last: -5 and the non-numeric 'soon' count as
        // no delay and fire in the order they were set, well before the 30 ms timer resolves the
        // promise.
        QTest::newRow("negative and odd delays run at once")
            << "const seen = []; await new Promise((done) => { setTimeout(() => { seen.push('late'); done(); }, 30); "
               "setTimeout(() => seen.push('neg'), -5); setTimeout(() => seen.push('nan'), 'soon'); }); return seen"
            << "[true,[\"neg\",\"nan\",\"late\"]]";
        QTest::newRow("clearTimeout of an unknown id") << "clearTimeout(12345); clearInterval(undefined); return 'ok'"
                                                       << "[true,\"ok\"]";
        // Against /p/q?z, a relative path replaces the last segment q, '#y' keeps path and query,
        // '?x' keeps the path alone, '//' keeps just the scheme, and '/r/../s' collapses to /s.
        QTest::newRow("relative URLs")
            << "const b = 'https://h.example/p/q?z'; return [new URL('a/b?x#y', b).href, new URL('#y', b).href, "
               "new URL('?x', b).href, new URL('//o.example/r', b).href, new URL('/r/../s', b).href]"
            << "[true,[\"https://h.example/p/a/b?x#y\",\"https://h.example/p/q?z#y\",\"https://h.example/p/q?x\","
               "\"https://o.example/r\",\"https://h.example/s\"]]";
        // Port 80 is the default for http, so it vanishes from href, host and origin.
        QTest::newRow("URL normalisation")
            << "const u = new URL('HTTP://Host.Example:80/a/./b/../c'); return [u.href, u.host, u.origin, u.pathname]"
            << "[true,[\"http://host.example/a/c\",\"host.example\",\"http://host.example\",\"/a/c\"]]";
        QTest::newRow("URL parts") << "const u = new URL('https://me:pw@x.example:8443/p?q=1#f'); return [u.username, "
                                      "u.password, u.port, u.search, u.hash, "
                                      "u.searchParams.get('q'), URL.canParse('nope'), new URL('mailto:a@b').origin]"
                                   << "[true,[\"me\",\"pw\",\"8443\",\"?q=1\",\"#f\",\"1\",false,\"null\"]]";
        QTest::newRow("invalid URL") << "new URL('nope')"
                                     << "[false,\"Invalid URL: nope\"]";
        // Both '+' and %20 decode to a space, but a space is written back as '+'. Setting a
        // replaces the first entry and drops the second.
        QTest::newRow("search parameters")
            << "const p = new URLSearchParams('a=1&a=2&b=+x%20y'); const r = [p.getAll('a'), p.get('b')]; p.set('a', "
               "3); "
               "r.push(p.toString()); r.push(new URLSearchParams({s: \"it's (x)~!\"}).toString()); return r"
            << "[true,[[\"1\",\"2\"],\" x y\",\"a=3&b=+x+y\",\"s=it%27s+%28x%29%7E%21\"]]";
        // Removing the last parameter must also remove the '?'.
        QTest::newRow("searchParams write through")
            << "const u = new URL('https://x.example/p?a=1'); u.searchParams.append('b', 'c d'); const one = u.href; "
               "u.searchParams.delete('a'); u.searchParams.delete('b'); return [one, u.href]"
            << "[true,[\"https://x.example/p?a=1&b=c+d\",\"https://x.example/p\"]]";
        // Names match without regard to case and values join with a comma and space, except
        // cookies, which stay separate. The key list is pinned too: x comes first and set-cookie
        // appears once.
        QTest::newRow("headers join") << "const h = new Headers(); h.append('X', 1); h.append('x', 2); "
                                         "h.append('Set-Cookie', 'a'); h.append('set-cookie', 'b'); "
                                         "return [h.get('X'), h.getSetCookie(), [...h.keys()]]"
                                      << "[true,[\"1, 2\",[\"a\",\"b\"],[\"x\",\"set-cookie\"]]]";
        QTest::newRow("text codecs")
            << "const bytes = new TextEncoder().encode('a\\u00e9\\u20ac\\ud83d\\ude00\\ud800'); "
               "return [Array.from(bytes).join(','), new TextDecoder().decode(bytes), new TextDecoder().decode(new "
               "Uint8Array([0xc0, 0x41, 0xed, 0xa0, 0x80]))]"
            << "[true,[\"97,195,169,226,130,172,240,159,152,128,239,191,189\",\"a\u00e9\u20ac\U0001F600\uFFFD\","
               "\"\uFFFDA\uFFFD\"]]";
        QTest::newRow("unsupported decoder") << "new TextDecoder('latin1')"
                                             << "[false,\"unsupported encoding: latin1\"]";
        QTest::newRow("unsupported host member")
            << "try { host.waitForRedirect() } catch (e) { return [e.message, e.code] }"
            << "[true,[\"host.waitForRedirect is not supported by this app yet\",\"unsupported\"]]";
        QTest::newRow("fetch json") << "return (await fetch(new URL('/j', A))).json()"
                                    << "[true,{\"path\":\"/j\"}]";
        // The second abort must change neither the reason nor the listener count. The promise
        // rejects with the reason itself, here a plain string rather than an Error.
        QTest::newRow("abort rejects once")
            << "const c = new AbortController(); let calls = 0; c.signal.addEventListener('abort', () => calls++); "
               "const p = fetch(A + '/hold', {signal: c.signal}); setTimeout(() => { c.abort('stop'); "
               "c.abort('again'); }, 50); "
               "try { await p } catch (e) { return [e, calls, c.signal.reason] }"
            << "[true,[\"stop\",1,\"stop\"]]";
        QTest::newRow("aborted before")
            << "try { await fetch(A + '/j', {signal: AbortSignal.abort()}) } catch (e) { return [e.name, e.message] }"
            << "[true,[\"AbortError\",\"This operation was aborted\"]]";
        QTest::newRow("timeout signal") << "try { await fetch(A + '/hold', {signal: AbortSignal.timeout(20)}) } catch "
                                           "(e) { return [e.name, e.message] }"
                                        << "[true,[\"TimeoutError\",\"The operation timed out\"]]";
        QTest::newRow("clone") << "(await fetch(A + '/j')).clone()"
                               << "[false,\"Response.clone is not supported\"]";
        // {"path":"/j"} is 13 bytes long.
        QTest::newRow("bytes") << "return Array.from(await (await fetch(A + '/j')).bytes()).length"
                               << "[true,13]";
    }

    // Every row gets its own worker, because some rows replace globals and would otherwise disturb
    // later ones.
    void globals()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // The permission names host and port together, and the port is known only at run time.
        Json network = Json::array({json::toStd(QStringLiteral("127.0.0.1:%1").arg(server_.port()))});
        WorkerProbe probe(writePlugin(dir_.path() + "/p" + QString::number(++plugins_),
                                      {{"permissions", {{"network", network}}}}, {{"index.js", preludeRunner}}));
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(run(probe, code)), expected);
        // Comes after the comparison, so a held answer cannot arrive while an abort or timeout row
        // is still waiting.
        server_.releaseHeld();
    }

    // The whole ready message is compared, names in alphabetical order, so a fixture that gains or
    // loses a listed function needs its row updated.
    void fixturePluginsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ready");
        QTest::newRow("echo") << "echo"
                              << "[\"ready\",[\"echo\",\"helper\",\"search\"]]";
        QTest::newRow("remote")
            << "remote"
            << "[\"ready\",[\"album\",\"artist\",\"comments\",\"home\",\"library\",\"lyrics\",\"search\",\"stream\"]]";
        QTest::newRow("misbehaving")
            << "misbehaving"
            << "[\"ready\",[\"hang\",\"home\",\"notJson\",\"playlists\",\"spin\",\"stream\",\"throws\"]]";
    }

    void fixturePluginsLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, ready);
        WorkerProbe probe(copyFixturePlugin(name, dir_.path() + "/fixtures"));
        QCOMPARE(dumped(probe.waitFor("ready")), ready);
    }

    // The server setting ends in a slash, yet the expected stream address has a single one before
    // audio. The id "a 1" must arrive percent-encoded as a%201, which the echoed path proves.
    void remoteFixtureReadsItsServer()
    {
        const QString folder = copyFixturePlugin("remote", dir_.path() + "/remote-server");
        WorkerProbe probe(folder, shortLimits(), "en", {{"server", base() + "/"}});
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(probe.call("album", {{"id", "a 1"}})[3]), QString("{\"path\":\"/album/a%201\"}"));
        QCOMPARE(dumped(probe.call("stream", {{"id", "t1"}})[3]),
                 dumped({{"url", json::toStd(base() + "/audio/t1.wav")}, {"headers", {{"X-Token", "fixture"}}}}));
    }
};

QTEST_GUILESS_MAIN(TestPrelude)
#include "tst_prelude.moc"
