// Imports through the host: the engine asks for each module's source with the
// operation "module" and the normalised module name.
#include <QHash>
#include <QTest>

#include "engine_fixture.h"

namespace {

// Serves modules from a table; an unknown name gets an error reply.
Engine::Answer serve(QHash<QByteArray, QByteArray> modules)
{
    // The table is captured by value, so the returned answer keeps its own copy after serve has
    // returned.
    return [modules](qjs_handle* handle, const Engine::Call& call) {
        // Other operations get no reply, so only module loads are served from the table.
        if (call.op != "module") return;
        const bool known = modules.contains(call.data);
        const QByteArray reply = known ? modules.value(call.data) : QByteArray("no such file");
        qjs_reply(handle, reinterpret_cast<const uint8_t*>(reply.constData()), size_t(reply.size()), known ? 0 : 1);
    };
}

// Evaluates an import of `specifier` from a script named `importer`, runs the
// jobs and returns what the script reported.
QString importFrom(Engine& engine, const char* importer, const QByteArray& specifier)
{
    // The specifier is pasted between single quotes, so it must hold no quote or backslash. A
    // served module has to export `value`, which the first handler reads.
    const QByteArray script = "import('" + specifier +
                              "').then(m => __host('out', 'value ' + m.value),"
                              "        e => __host('out', 'rejected ' + e.name + ': ' + e.message))";
    if (engine.eval(script, importer) != 0) return QStringLiteral("eval failed: ") + engine.error();
    // eval only starts the import; the handlers run as jobs, so engine.out is read after the pump.
    // A rejected import is handled by the script and comes back as "rejected ...", apart from the
    // two failure texts here.
    if (engine.pump() != 0) return QStringLiteral("pump failed: ") + engine.error();
    return QString::fromUtf8(engine.out);
}

// Keeps the order of the requests and any repeats, so comparing with an exact list also catches a
// module asked for twice.
QByteArrayList requestedModules(const Engine& engine)
{
    QByteArrayList names;
    for (const Engine::Call& call : engine.calls) {
        if (call.op == "module") names.append(call.data);
    }
    return names;
}

}  // namespace

// The tests import through importFrom and check two things: the text the script reports, and where
// names matter, the names the host was asked for. Hosts are mostly tables made by serve.
class TestModules : public QObject {
    Q_OBJECT

private slots:
    void namesAreNormalisedAgainstTheImporter_data()
    {
        QTest::addColumn<QByteArray>("importer");
        QTest::addColumn<QByteArray>("specifier");
        QTest::addColumn<QByteArray>("requested");
        QTest::newRow("same folder") << QByteArray("plugins/demo/main.js") << QByteArray("./lib/util.js")
                                     << QByteArray("plugins/demo/lib/util.js");
        QTest::newRow("parent folder") << QByteArray("plugins/demo/lib/main.js") << QByteArray("../util.js")
                                       << QByteArray("plugins/demo/util.js");
        QTest::newRow("two parents") << QByteArray("plugins/demo/lib/main.js") << QByteArray("../../shared.js")
                                     << QByteArray("plugins/shared.js");
        QTest::newRow("importer without folder")
            << QByteArray("main.js") << QByteArray("./util.js") << QByteArray("util.js");
        // The first ".." removes "demo"; the second finds no folder left to remove and is kept in
        // the name.
        QTest::newRow("parent beyond the first folder stays")
            << QByteArray("demo/main.js") << QByteArray("../../util.js") << QByteArray("../util.js");
        // Without a leading "./" or "../" the importer's folder is not put in front.
        QTest::newRow("bare name unchanged")
            << QByteArray("plugins/demo/main.js") << QByteArray("shared/util.js") << QByteArray("shared/util.js");
    }
    void namesAreNormalisedAgainstTheImporter()
    {
        QFETCH(QByteArray, importer);
        QFETCH(QByteArray, specifier);
        QFETCH(QByteArray, requested);
        Engine engine;
        // Only the expected name is served, so a name normalised differently would be rejected
        // with "no such file" instead of giving 42.
        engine.answer = serve({{requested, "export const value = 42"}});
        QCOMPARE(importFrom(engine, importer.constData(), specifier), QString("value 42"));
        QCOMPARE(requestedModules(engine), QByteArrayList{requested});
    }

    void nestedImportsResolveAgainstTheirModule()
    {
        Engine engine;
        engine.answer = serve({
            {"plugins/demo/lib/api.js", "import { base } from '../config.js'; export const value = base * 2"},
            {"plugins/demo/config.js", "export const base = 21"},
        });
        QCOMPARE(importFrom(engine, "plugins/demo/main.js", "./lib/api.js"), QString("value 42"));
        // "../config.js" is taken from the folder of api.js. Taken from main.js it would give
        // "plugins/config.js", which is not served. api.js comes first because its source is what
        // names the second module.
        QCOMPARE(requestedModules(engine), (QByteArrayList{"plugins/demo/lib/api.js", "plugins/demo/config.js"}));
    }

    void failedLoadsRejectTheImport_data()
    {
        QTest::addColumn<QByteArray>("source");  // null: the host has no such module
        QTest::addColumn<QString>("expected");
        // The message carries the normalised name, without the "./" the script wrote.
        QTest::newRow("host reports an error")
            << QByteArray() << "rejected ReferenceError: could not load module 'lib/x.js': no such file";
        // The trailing "..." marks a row whose expected text is only a beginning, leaving the
        // parser's wording open.
        QTest::newRow("syntax error in the module") << QByteArray("export const = 1") << "rejected SyntaxError: ...";
        QTest::newRow("module throws while it runs")
            << QByteArray("throw new RangeError('at start')") << "rejected RangeError: at start";
    }
    void failedLoadsRejectTheImport()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        Engine engine;
        QHash<QByteArray, QByteArray> modules;
        // A null source leaves the table empty, so serve answers with its error reply.
        if (!source.isNull()) modules.insert("lib/x.js", source);
        engine.answer = serve(modules);
        const QString got = importFrom(engine, "main.js", "./lib/x.js");
        // chopped(3) removes the dots, so the syntax error row is compared up to "rejected
        // SyntaxError: ".
        if (expected.endsWith(QLatin1String("...")))
            QVERIFY2(got.startsWith(expected.chopped(3)), qPrintable(got));
        else
            QCOMPARE(got, expected);
    }

    void failureTextIsCutAtACharacterBoundary()
    {
        // "could not load module 'gone.js': " takes 33 bytes; the reply's
        // two-byte character would straddle the 255-byte cut.
        Engine engine;
        // 33 + 221 = 254, so the character would take bytes 255 and 256 and must be dropped whole,
        // along with the tail.
        const QByteArray reply = QByteArray(221, 'r') + "\xc3\xa9tail";
        engine.answer = replyWith(reply, true);
        // "rejected ReferenceError: " is added by the script's handler and does not count towards
        // the 255 bytes.
        const QByteArray expected = "rejected ReferenceError: could not load module 'gone.js': " + QByteArray(221, 'r');
        QCOMPARE(importFrom(engine, "main.js", "./gone.js"), QString::fromUtf8(expected));
    }

    void moduleWithoutReplyIsNotFound()
    {
        Engine engine;  // the host never answers
        // A missing reply rejects the import, with nothing after the colon where the host's text
        // would stand.
        QCOMPARE(importFrom(engine, "main.js", "./gone.js"),
                 QString("rejected ReferenceError: could not load module 'gone.js': "));
    }
};

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
