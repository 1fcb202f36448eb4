// Host operations and the script fetch, through scripts in real worker
// processes and real HTTP servers on 127.0.0.1.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "core/files.h"
#include "l10n/l10n.h"
#include "support/http_test_server.h"
#include "support/json_text.h"
#include "support/plugin_fixture.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// Runs the body of an async function with A and B: the two servers' base
// addresses (no trailing slash).
const QByteArray hostOpsRunner = R"(
const AsyncFunction = (async () => {}).constructor;
export function run(p) { return new AsyncFunction('A', 'B', p.code)(p.a, p.b); }
)";

}  // namespace

// Scripts run inside a worker process and talk to two local servers. A test writes a plug-in
// folder with plugin(), starts a WorkerProbe on it, waits for "ready" and passes script text to
// run(). The reply is compared as JSON text. The servers and the temporary folder are shared by
// all rows, while the plug-in and its worker are new for each row.
class TestHostOps : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Server A is in every test plug-in's network permission. Server B is there only on request,
    // which makes it the target for refused fetches and for redirects to another origin.
    HttpTestServer a_;
    HttpTestServer b_;
    // Numbers the plug-in folders p1, p2 and so on, so that no row finds files or stored values
    // that an earlier row left behind.
    int plugins_ = 0;

    QString base(const HttpTestServer& server) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    }

    // A plug-in that may reach server A (and B when asked), with extra files.
    QString plugin(bool declareB = false, const QMap<QString, QByteArray>& extra = {})
    {
        Json network = Json::array({json::toStd(QStringLiteral("127.0.0.1:%1").arg(a_.port()))});
        if (declareB) network.push_back(json::toStd(QStringLiteral("127.0.0.1:%1").arg(b_.port())));
        QMap<QString, QByteArray> files = extra;
        // Inserted after the extra files are copied, so the runner replaces any "index.js" among
        // them and run() can rely on its exported function.
        files.insert("index.js", hostOpsRunner);
        return writePlugin(dir_.path() + "/p" + QString::number(++plugins_), {{"permissions", {{"network", network}}}},
                           files);
    }

    // ok: [true, value]; failure: [false, message].
    Json run(WorkerProbe& probe, const QString& code)
    {
        // Waits past every row's call limit: a row ends with its result or its limit's error.
        const Json result = probe.call(
            "run", {{"code", json::toStd(code)}, {"a", json::toStd(base(a_))}, {"b", json::toStd(base(b_))}}, 60000);
        // A reply that is not an array means the call brought no usable result. The worker's end
        // state goes into the returned text, so the failed comparison shows how the worker ended
        // instead of crashing on an index.
        if (!result.is_array())
            return Json(QStringLiteral("no result (end %1)").arg(int(probe.worker().end())).toStdString());
        // Element 2 of the reply is the success flag and element 3 the payload: the value itself
        // on success, or an array whose second element is the message on failure.
        if (result[2] == true) return Json::array({true, result[3]});
        return Json::array({false, result[3][1]});
    }

    // Installs both handlers once, from initTestCase(). Server A's handler builds B's address when
    // a request comes in, so it needs this object and both servers to stay alive as long as
    // requests can arrive.
    void routes()
    {
        a_.setHandler([this](const HttpTestRequest& r) {
            const QByteArray path = r.path();
            if (path == "/json") return HttpTestResponse::ok("{\"hello\":\"world\"}", "application/json");
            if (path == "/echo") {
                // Reflects what arrived, with bars between the fields, so that a dropped header
                // shows as an empty field. A PUT of "hi" without credentials gives "PUT hi|||" and
                // then the content type.
                HttpTestResponse echo = HttpTestResponse::ok(r.method + " " + r.body + "|" + r.header("authorization") +
                                                             "|" + r.header("cookie") + "|" + r.header("content-type"));
                // The two cookies go out as separate header lines. Merged into one line here, they
                // could not show that getSetCookie() keeps them apart.
                echo.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("a=1")));
                echo.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("b=2")));
                return echo;
            }
            // A relative Location has to be resolved against the request's address and stays on
            // server A. "/cross" sends a full address instead, since it leads to another port.
            if (path == "/same") return found("/echo");
            if (path == "/cross") return found((base(b_) + "/echo").toUtf8());
            if (path == "/see-other") return found("/echo", 303);
            if (path.startsWith("/hops/")) {
                // "/hops/" is six characters long, so mid(6) is the number. "/hops/10" redirects
                // to "/hops/9" and so on down to "/hops/0", which makes ten redirects before
                // "arrived".
                const int left = path.mid(6).toInt();
                return left == 0 ? HttpTestResponse::ok("arrived") : found("/hops/" + QByteArray::number(left - 1));
            }
            // One byte past 32 MiB, while "/limit" is exactly 32 MiB. Together they pin the limit
            // as inclusive.
            if (path == "/big") return HttpTestResponse::ok(QByteArray(32 * 1024 * 1024 + 1, 'x'));
            if (path == "/limit") return HttpTestResponse::ok(QByteArray(32 * 1024 * 1024, 'x'));
            // The length is given because the data starts with a zero byte. Without it the text
            // would end there and the body would be empty.
            if (path == "/binary") return HttpTestResponse::ok(QByteArray("\x00\xff\x80\n", 4));
            // The query holds the body as hex digits: "/utf8?41e282" is answered with the three
            // bytes 41, e2 and 82. A script can thus ask for any byte sequence without a route of
            // its own.
            if (path == "/utf8")
                return HttpTestResponse::ok(QByteArray::fromHex(r.target.mid(r.target.indexOf('?') + 1)));
            return HttpTestResponse::withStatus(404, "missing");
        });
        b_.setHandler([](const HttpTestRequest& r) {
            // The leading "B" shows in the expected text that the second server answered, and the
            // two fields after the method show which credentials reached it.
            return HttpTestResponse::ok("B " + r.method + "|" + r.header("authorization") + "|" + r.header("cookie"));
        });
    }

    // Builds a redirect to the given address. The status is 302 unless the caller asks for
    // another, as "/see-other" does with 303.
    static HttpTestResponse found(const QByteArray& location, int status = 302)
    {
        HttpTestResponse response = HttpTestResponse::withStatus(status);
        response.headers.append(qMakePair(QByteArray("Location"), location));
        return response;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Error texts and host.language() depend on the chosen language. The expected columns are
        // in English, so it has to be set before the first row runs.
        l10n::setL(l10n::l10nForTag("en"));
        routes();
    }

    void operations_data()
    {
        // The text is the body of an async function, so a row may use await and return directly.
        // An uncaught exception becomes the message of a failed result.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");  // [ok, value or message]
        // The comparison is made inside the script because JSON cannot carry undefined. Returned
        // directly, it could not be told from null.
        QTest::newRow("storage unset is undefined") << "return host.storage.get('nope') === undefined"
                                                    << "[true,true]";
        QTest::newRow("storage round trip") << "host.storage.set('k', {a: [1, 2]}); return host.storage.get('k')"
                                            << "[true,{\"a\":[1,2]}]";
        QTest::newRow("storage remove")
            << "host.storage.set('k', 1); host.storage.remove('k'); return host.storage.get('k') ?? 'gone'"
            << "[true,\"gone\"]";
        // The repeated letter alone fills 8 MiB, and the key and quotes push the encoded store
        // past the limit. Reading the key afterwards shows that the refused write did not replace
        // or remove the earlier value.
        QTest::newRow("storage full keeps the old value")
            << "host.storage.set('k', 'old'); try { host.storage.set('k', 'x'.repeat(8 * 1024 * 1024)) } catch (e) { "
               "return [e.message, host.storage.get('k')] }"
            << "[true,[\"storage is full (8 MB)\",\"old\"]]";
        // A null from get() would be turned into the text "null" by JSON.stringify. The bare null
        // expected here shows that get() gave undefined, for which stringify returns undefined as
        // well.
        QTest::newRow("storage key must be a string") << "return JSON.stringify(host.storage.get(5))"
                                                      << "[true,null]";
        // The one-minute delay keeps every timer pending while the loop runs, so the count of live
        // timers really reaches 1001. The next row adds one more and is refused.
        QTest::newRow("1001 timers live") << "for (let i = 0; i < 1001; i++) setTimeout(() => {}, 60000); return 'ok'"
                                          << "[true,\"ok\"]";
        QTest::newRow("the 1002nd timer") << "for (let i = 0; i < 1002; i++) setTimeout(() => {}, 60000)"
                                          << "[false,\"too many timers\"]";
        // Timers fire by due time and not in the order they were set: "b" is set first with 20 ms,
        // but "a" with -5 comes before it, so a negative delay is accepted and is due at once. The
        // promise resolves with "c", the last one due.
        QTest::newRow("timers fire in order")
            << "const seen = []; await new Promise((done) => { setTimeout(() => seen.push('b'), 20); setTimeout(() => "
               "seen.push('a'), -5); setTimeout(() => { seen.push('c'); done(); }, 40); }); return seen"
            << "[true,[\"a\",\"b\",\"c\"]]";
        // The delay is a fraction of a millisecond, and the interval still has to repeat. It is
        // cleared from inside its own callback at the third tick.
        QTest::newRow("interval ticks until cleared")
            << "let n = 0; await new Promise((done) => { const t = setInterval(() => { if (++n === 3) { "
               "clearInterval(t); done(); } }, 0.4); }); return n"
            << "[true,3]";
        // The path climbs out of the plug-in folder, so the import is refused for where it leads,
        // before it matters whether such a file exists. The message names the module as the script
        // wrote it.
        QTest::newRow("module outside the plugin")
            << "await import('../x.js')"
            << "[false,\"could not load module '../x.js': outside the plugin: ../x.js\"]";
        QTest::newRow("module by absolute path")
            << "await import('/etc/hostname')"
            << "[false,\"could not load module '/etc/hostname': outside the plugin: /etc/hostname\"]";
        QTest::newRow("non-web openURL") << "host.openURL('file:///etc/passwd')"
                                         << "[false,\"not a web address: file:///etc/passwd\"]";
        QTest::newRow("md5") << "return host.crypto.md5('')"
                             << "[true,\"d41d8cd98f00b204e9800998ecf8427e\"]";
        QTest::newRow("aes of an empty text") << "return host.crypto.aesEcbEncrypt('0123456789abcdef', '')"
                                              << "[true,\"377222e061a924c591cd9c27ea163ed4\"]";
        // The key has 32 characters, which selects AES-256. The five bytes of text are padded to
        // one 16-byte block, hence the 32 hex digits.
        QTest::newRow("aes-256") << "return host.crypto.aesEcbEncrypt('0123456789abcdef0123456789abcdef', 'hello')"
                                 << "[true,\"a59c096412eecb79830021104f861307\"]";
        QTest::newRow("aes key length") << "host.crypto.aesEcbEncrypt('short', 'x')"
                                        << "[false,\"aesEcbEncrypt: key must be 16, 24 or 32 bytes\"]";
        QTest::newRow("setting without value") << "return host.setting('none')"
                                               << "[true,\"\"]";
        QTest::newRow("language") << "return host.language()"
                                  << "[true,\"en\"]";
        // "Hello" is in the locales/en.json that operations() adds to the plug-in. "Other" is not,
        // and a text without a translation comes back unchanged.
        QTest::newRow("translation") << "return [host.t('Hello'), host.t('Other')]"
                                     << "[true,[\"Hi there\",\"Other\"]]";
        QTest::newRow("spawn without the permission")
            << "host.spawn('ls')"
            << "[false,\"spawn: ls is not in the plugin's process permission\"]";
        QTest::newRow("web sign-in url") << "await host.webSignIn({url: 'ftp://x', cookiesOf: 'x', until: ['a']})"
                                         << "[false,\"webSignIn: url must be http(s)\"]";
        // The address itself is acceptable here. The refusal comes from the cookie host, because
        // the plug-in's network permission lists only server A.
        QTest::newRow("web sign-in cookie host")
            << "await host.webSignIn({url: 'https://x.org', cookiesOf: 'x.org', until: ['a']})"
            << "[false,\"webSignIn: cookiesOf must be a host in the plugin's network permission\"]";
        // The five characters cut off are ".data": a plug-in's data folder is its own folder's
        // path with that ending, and so lies beside it, not inside it.
        QTest::newRow("info") << "return [host.platform, host.dir === host.dataDir.slice(0, -5)]"
                              << "[true,[\"linux\",true]]";
    }

    void operations()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        plugin::WorkerLimits limits = shortLimits();
        // An 8 MB store is encoded whole, which takes seconds on a busy machine:
        // a budget no run reaches, so the row sees the store's own refusal.
        limits.entry = heavyEntryBudget(15s);
        // The call limit is ten seconds above the entry limit, so that the whole call is never cut
        // off before a single long entry into the script would be.
        limits.call = limits.entry + 10s;
        WorkerProbe probe(plugin(false, {{"locales/en.json", "{\"Hello\":\"Hi there\"}"}}), limits);
        // The script may be called only after the worker reports "ready". A plug-in that failed to
        // load stops the test here and not with a confusing result later.
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(run(probe, code)), expected);
    }

    // Starts from a storage file that is valid JSON but not an object, then follows what reads and
    // writes do to it on disk. The file is written before the worker starts, so the worker cannot
    // have created it.
    void storageFile()
    {
        const QString folder = plugin();
        const QString data = folder + ".data";
        writeBytes(data + "/storage.json", "[1, 2]");
        WorkerProbe probe(folder);
        QVERIFY(!probe.waitFor("ready").is_null());
        // A list is no store; removing a key that is not there writes nothing.
        QCOMPARE(dumped(run(probe, "host.storage.set('gone', null); return host.storage.get('x') ?? null")),
                 QString("[true,null]"));
        // The unchanged bytes show that neither the read nor the removal of an unknown key rewrote
        // the file, although its content could not be used as a store.
        QCOMPARE(fileBytes(data + "/storage.json"), QByteArray("[1, 2]"));
        // A real change does write: the list is replaced by an object that holds just the new key.
        // The file is compared as soon as the call has answered, so the value must be on disk by
        // then.
        QCOMPARE(dumped(run(probe, "host.storage.set('x', 'y')")), QString("[true,null]"));
        QCOMPARE(fileBytes(data + "/storage.json"), QByteArray("{\"x\":\"y\"}"));
        // Masks out the two read bits for group and others and expects neither to be set, so that
        // stored values stay readable to the owner alone.
        QCOMPARE(QFileInfo(data + "/storage.json").permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void fetches_data()
    {
        // Says whether server B is in the plug-in's permission. Rows with false also make
        // fetches() check that B received no request.
        QTest::addColumn<bool>("declareB");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json") << false << "return (await fetch(A + '/json')).json()"
                              << "[true,{\"hello\":\"world\"}]";
        // The script sees the two cookie lines in two ways: getSetCookie() keeps them as a list,
        // while get() joins them with a comma and a blank.
        QTest::newRow("status and headers")
            << false
            << "const r = await fetch(A + '/echo'); return [r.status, r.ok, r.statusText, r.redirected, "
               "r.headers.getSetCookie(), r.headers.get('set-cookie')]"
            << "[true,[200,true,\"OK\",false,[\"a=1\",\"b=2\"],\"a=1, b=2\"]]";
        // Server B shares its address with A and differs only in the port, so the permission is
        // checked with the port even though the message names just the host.
        QTest::newRow("undeclared host refused")
            << false << "await fetch(B + '/echo')"
            << "[false,\"fetch: 127.0.0.1 is not in the plugin's network permission\"]";
        QTest::newRow("not a web address") << false << "await fetch('file:///etc/passwd')"
                                           << "[false,\"fetch: only http(s) URLs: file:///etc/passwd\"]";
        QTest::newRow("redirect to an undeclared host")
            << false << "await fetch(A + '/cross')"
            << "[false,\"fetch: redirected to 127.0.0.1, which is not in the plugin's network permission\"]";
        // Another port is another origin. B is declared, so the redirect is followed, but the
        // Authorization and Cookie headers must stay behind: both fields after "B GET" are empty.
        QTest::newRow("cross-origin redirect drops credentials")
            << true
            << "const r = await fetch(A + '/cross', {headers: {Authorization: 'Bearer t', Cookie: 'c=1'}}); return "
               "[await r.text(), r.redirected]"
            << "[true,[\"B GET||\",true]]";
        QTest::newRow("same-origin redirect keeps them")
            << false
            << "return (await fetch(A + '/same', {headers: {Authorization: 'Bearer t', Cookie: 'c=1'}})).text()"
            << "[true,\"GET |Bearer t|c=1|\"]";
        // After a 303 the request goes on as a GET without its body, and the content type goes
        // with the body. That leaves all the fields after "GET" empty.
        QTest::newRow("303 turns a post into a get")
            << false << "return (await fetch(A + '/see-other', {method: 'POST', body: 'data'})).text()"
            << "[true,\"GET |||\"]";
        // Unlike the 303 above, a 302 that answers a POST is not followed. The script gets the
        // redirect itself with its Location header and can decide. The lower-case method name is
        // accepted too.
        QTest::newRow("302 on a post is returned") << false
                                                   << "const r = await fetch(A + '/same', {method: 'post', body: "
                                                      "'data'}); return [r.status, r.headers.get('location')]"
                                                   << "[true,[302,\"/echo\"]]";
        QTest::newRow("ten redirects") << false
                                       << "const r = await fetch(A + '/hops/10'); return [await r.text(), r.redirected]"
                                       << "[true,[\"arrived\",true]]";
        // One redirect more than the row above, which puts the limit at exactly ten.
        QTest::newRow("eleven redirects") << false << "await fetch(A + '/hops/11')"
                                          << "[false,\"fetch: too many redirects\"]";
        QTest::newRow("manual") << false << "return (await fetch(A + '/same', {redirect: 'manual'})).status"
                                << "[true,302]";
        QTest::newRow("error") << false << "await fetch(A + '/same', {redirect: 'error'})"
                               << "[false,\"fetch: redirected\"]";
        QTest::newRow("text body type") << false
                                        << "return (await fetch(A + '/echo', {method: 'PUT', body: 'hi'})).text()"
                                        << "[true,\"PUT hi|||text/plain;charset=UTF-8\"]";
        // The same two bytes as in the text row, but given as an array. No content type is made up
        // for them, so the last field stays empty.
        QTest::newRow("bytes body has no type")
            << false << "return (await fetch(A + '/echo', {method: 'PUT', body: new Uint8Array([104, 105])})).text()"
            << "[true,\"PUT hi|||\"]";
        // Bytes cross as they are, well inside the budget on a busy machine too.
        QTest::newRow("32 MiB is fine")
            << false
            << "const b = await (await fetch(A + '/limit')).bytes(); return [b instanceof Uint8Array, b.length, b[0]]"
            << "[true,[true,33554432,120]]";
        QTest::newRow("bytes of a binary body")
            << false
            << "const b = new Uint8Array(await (await fetch(A + '/binary')).arrayBuffer()); return Array.from(b)"
            << "[true,[0,255,128,10]]";
        // The first and last bytes are valid text and pass through. The two between them are not
        // valid UTF-8, and each is replaced on its own.
        QTest::newRow("text of a malformed body") << false << "return (await fetch(A + '/binary')).text()"
                                                  << "[true,\"\\u0000\uFFFD\uFFFD\\n\"]";
        // One U+FFFD for each ill-formed sequence, as a browser reads it:
        // a cut character, overlong forms, a surrogate, a whole one, one beyond U+10FFFF.
        QTest::newRow("text of ill-formed sequences")
            << false
            << "const t = []; for (const h of ['41e282', 'c0af', 'eda08041', 'f09f8eb5', 'f4908080']) "
               "t.push(await (await fetch(A + '/utf8?' + h)).text()); return t"
            << "[true,[\"A\uFFFD\",\"\uFFFD\uFFFD\",\"\uFFFD\uFFFD\uFFFDA\",\"\U0001F3B5\","
               "\"\uFFFD\uFFFD\uFFFD\uFFFD\"]]";
        // Letters up to U+00FF, up to U+FFFF and beyond, each with its length in UTF-16 units.
        QTest::newRow("text beyond ASCII")
            << false
            << "const t = []; for (const h of ['436166c3a9', '41e99fb3', 'f09d849e21']) { "
               "const s = await (await fetch(A + '/utf8?' + h)).text(); t.push([s, s.length, s.charCodeAt(1)]) } "
               "return t"
            << "[true,[[\"Café\",4,97],[\"A音\",2,38899],[\"\U0001D11E!\",3,56606]]]";
        QTest::newRow("over 32 MiB") << false << "await fetch(A + '/big')"
                                     << "[false,\"fetch: response is over 32 MB\"]";
        // Unread bodies are kept for the 32 newest responses. The 33rd fetch drops the body of
        // rs[0], while rs[32] can still be read. Reading the newest one first shows that only the
        // old response suffered.
        QTest::newRow("the 33rd body pushes out the first")
            << false
            << "const rs = []; for (let i = 0; i < 33; i++) rs.push(await fetch(A + '/json')); "
               "const last = await rs[32].json(); try { await rs[0].text() } catch (e) { return [last.hello, "
               "e.message] }"
            << "[true,[\"world\",\"body is gone\"]]";
        // A body can be read once. The second read fails with a different message from the one for
        // a body that was pushed out.
        QTest::newRow("second read") << false
                                     << "const r = await fetch(A + '/json'); await r.text(); try { await r.text() } "
                                        "catch (e) { return e.message }"
                                     << "[true,\"Body has already been consumed\"]";
    }

    void fetches()
    {
        QFETCH(bool, declareB);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        // Server B is shared by all rows, so its count is taken before the script runs and only
        // the difference matters at the end.
        const int bRequests = b_.requestCount();
        plugin::WorkerLimits limits = shortLimits();
        // A stored body of 32 MiB and many redirects on a busy machine: the real budget.
        limits.entry = heavyEntryBudget(5s);
        // The call limit has to cover several fetches in a row, such as 33 of them in one script,
        // and so lies 20 seconds above the budget for a single entry.
        limits.call = limits.entry + 20s;
        limits.fetchWait = heavyEntryBudget(5s);
        WorkerProbe probe(plugin(declareB), limits);
        QVERIFY(!probe.waitFor("ready").is_null());
        QCOMPARE(dumped(run(probe, code)), expected);
        if (!declareB) QCOMPARE(b_.requestCount(), bRequests);  // refused before any connection
    }
};

QTEST_GUILESS_MAIN(TestHostOps)
#include "tst_host_ops.moc"
