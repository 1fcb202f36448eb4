// The operations a plug-in's main module exports, as the install review shows them.
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include "plugin/export_scan.h"
#include "support/test_files.h"

using Files = QMap<QString, QByteArray>;
// Lets the map travel through QVariant, which addColumn and QFETCH need. The alias is required:
// the comma in QMap<QString, QByteArray> would split it into two macro arguments.
Q_DECLARE_METATYPE(Files)

class TestExportScan : public QObject {
    Q_OBJECT

private slots:
    void exports_data()
    {
        QTest::addColumn<Files>("files");  // below the plug-in folder; "main.js" is the main module
        QTest::addColumn<QStringList>("expected");
        // An export counts under its outer name, so "a as album" gives album. "b" is exported too
        // but is not an operation, and is left out.
        QTest::newRow("function, constant and braced list")
            << Files{{"main.js",
                      "export function home() {}\nexport const search = 1;\n"
                      "const a = 1, b = 2;\nexport { a as album, b };\n"}}
            << QStringList{"album", "home", "search"};
        QTest::newRow("async, generator, let and var")
            << Files{{"main.js",
                      "export async function signIn() {}\nexport function* library() {}\n"
                      "export let playlists = 1;\nexport var liked = 2;\nexport async function helper() {}\n"}}
            << QStringList{"library", "liked", "playlists", "signIn"};
        // The "//" inside the quoted address must not be taken for a comment, or home on the same
        // line would be lost.
        QTest::newRow("comments hide exports, addresses do not")
            << Files{{"main.js",
                      "// export function search() {}\n/* export function album() {}\n"
                      "export const artist = 1; */\nconst url = 'https://example.org/x'; export function home() {}\n"}}
            << QStringList{"home"};
        // Paths are resolved from the file that names them: '../deep/last.js' in ops/ leads to
        // deep/last.js. There is no x.js, yet artist counts, since the export statement itself
        // gives the name.
        QTest::newRow("re-exports followed inside the folder")
            << Files{{"main.js", "export * from './ops/more.js';\nexport * from '../../outside.js';\n"},
                     {"ops/more.js", "export function album() {}\nexport * from '../deep/last.js';\n"},
                     {"deep/last.js", "export { x as artist } from './x.js';\n"}}
            << QStringList{"album", "artist"};
        // The two files lead to each other; the scan has to end and still collect the names of
        // both.
        QTest::newRow("re-export cycle") << Files{{"main.js", "export * from './b.js'; export function home() {}"},
                                                  {"b.js", "export * from './main.js'; export const search = 1;"}}
                                         << QStringList{"home", "search"};
        // A missing main module gives an empty list, and other files are not searched in its
        // place.
        QTest::newRow("missing main") << Files{{"other.js", "export function home() {}"}} << QStringList{};
    }
    void exports()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/plugin");
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeBytes(root + QLatin1Char('/') + it.key(), it.value());
        writeBytes(dir.path() + QStringLiteral("/outside.js"), "export function search() {}");
        QStringList found = plugin::exportsOf(root, QStringLiteral("main.js")).values();
        // Puts the names in a fixed order for the comparison, so the expected lists are written
        // alphabetically.
        found.sort();
        QCOMPARE(found, expected);
    }

    // At most 50 files are read: a chain of 60 re-exports stops at the 50th.
    void scanStopsAfterFiftyFiles()
    {
        QTemporaryDir dir;
        const QStringList ops{"home", "search", "album", "artist", "playlist"};
        for (int i = 0; i < 60; ++i) {
            // File i leads to file i + 1, from m0.js to m59.js; the last one names m60.js, which
            // is never written.
            QByteArray text = QByteArray("export * from './m") + QByteArray::number(i + 1) + ".js';\n";
            // Counting from m0, m48 is the 49th file and still read, while m50 is the 51st and
            // lies past the limit. So home must be found and search must not.
            if (i == 48) text += "export function home() {}\n";
            if (i == 50) text += "export function search() {}\n";
            writeBytes(dir.path() + QStringLiteral("/m%1.js").arg(i), text);
        }
        QCOMPARE(plugin::exportsOf(dir.path(), QStringLiteral("m0.js")).values(), QStringList{"home"});
    }
};

QTEST_GUILESS_MAIN(TestExportScan)
#include "tst_export_scan.moc"
