// Unpacking plug-in archives: entry paths that climb out, lying sizes, limits.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "l10n/l10n.h"
#include "plugin/install_error.h"
#include "plugin/package_paths.h"
#include "plugin/package_unpack.h"
#include "support/english.h"
#include "support/test_files.h"
#include "support/test_zip.h"

using plugin::InstallError;
using plugin::UnpackLimits;

namespace {

// The InstallError message of an unpack, or "ok".
QString unpackOutcome(const QByteArray& archive, const QString& staging, const UnpackLimits& limits = {})
{
    // An InstallError gives its own message, and other standard exceptions go through errorText. A
    // test can thus compare an exact refusal or, as the symbolic link test does, only ask that the
    // result isn't "ok".
    try {
        plugin::unzipInto(archive, staging, limits, english());
    } catch (const InstallError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return errorText(error);
    }
    return QStringLiteral("ok");
}

}  // namespace

// The path rule is tested first on plain strings through _inside. The later tests unpack whole
// archives into temporary folders and look at what reached the disk, then at the limits on size
// and entry count.
class TestPackageUnpack : public QObject {
    Q_OBJECT

private slots:
    void insideRefusesEscapes_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");  // below root, or "" for a refusal
        QTest::newRow("plain") << "lib/a.js"
                               << "lib/a.js";
        // Empty parts and single dots are dropped, which leaves lib and a.js.
        QTest::newRow("dots and empty parts") << "./lib//./a.js"
                                              << "lib/a.js";
        QTest::newRow("backslashes") << "lib\\a.js"
                                     << "lib/a.js";
        QTest::newRow("parent") << "../evil.js"
                                << "";
        QTest::newRow("parent after a folder") << "lib/../../evil.js"
                                               << "";
        // This path would resolve to x.js inside the root, yet it is refused: a ".." part is not
        // allowed even where it wouldn't climb out.
        QTest::newRow("parent with backslash") << "lib\\..\\x.js"
                                               << "";
        QTest::newRow("absolute") << "/abs.js"
                                  << "";
        QTest::newRow("absolute backslash") << "\\abs.js"
                                            << "";
        QTest::newRow("drive") << "C:/x.js"
                               << "";
        // A colon is refused in a later part too, not only after a drive letter.
        QTest::newRow("colon inside") << "lib/a:b.js"
                                      << "";
        // Nothing is left once the dots are dropped, and the root itself is no valid target for a
        // file.
        QTest::newRow("only dots") << "./."
                                   << "";
    }
    void insideRefusesEscapes()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        const QString root = QStringLiteral("/tmp/root");
        const std::optional<QString> inside = plugin::_inside(root, relative);
        // A refusal (nullopt) and an empty expectation both become an empty string, so one
        // comparison serves both kinds of row.
        QCOMPARE(inside.value_or(QString()), expected.isEmpty() ? QString() : root + QLatin1Char('/') + expected);
    }

    // Hostile names write nothing, anywhere; the good entries still land.
    void hostileEntriesAreSkipped()
    {
        QTemporaryDir dir;
        // Staging lies two folders below the temporary one, so an entry that climbs one or two
        // levels would still land where filesBelow can see it. For example, ../../evil-too.js
        // would end up directly in dir.
        const QString staging = dir.path() + QStringLiteral("/plugins/.staging-1");
        QDir().mkpath(staging);
        const QByteArray archive = zipArchive({
            {"../evil.js", "a"},
            {"../../evil-too.js", "b"},
            {"/abs.js", "c"},
            {"C:/x.js", "d"},
            {"top/../../climb.js", "e"},
            {"..\\back.js", "f"},
            {"top/", {}, ZipEntry::Folder},
            {"top/plugin.json", "{}"},
            {"top/./lib/a.js", "g"},
            {"top/empty.txt", ""},
        });
        // Skipped entries don't make the unpack fail.
        QCOMPARE(unpackOutcome(archive, staging), QStringLiteral("ok"));
        // The list starts at dir, not at staging, so it also proves that nothing landed beside it.
        // The empty file is still created, and top/./lib/a.js arrives as top/lib/a.js although the
        // archive has no entry for lib.
        QCOMPARE(filesBelow(dir.path()),
                 QStringList({"plugins/.staging-1/top/empty.txt", "plugins/.staging-1/top/lib/a.js",
                              "plugins/.staging-1/top/plugin.json"}));
        QCOMPARE(fileBytes(staging + "/top/lib/a.js"), QByteArray("g"));
    }

    // A link entry becomes an ordinary file holding the link's text, so no
    // later entry can be written through it.
    void symbolicLinksBecomeFiles()
    {
        QTemporaryDir dir;
        const QString staging = dir.path() + QStringLiteral("/staging");
        QDir().mkpath(staging);
        // The link points at the temporary folder, so following it would write the second entry to
        // evil.js there, outside staging.
        const QByteArray archive = zipArchive({{"out", dir.path().toUtf8(), ZipEntry::SymLink}, {"out/evil.js", "x"}});
        QVERIFY(unpackOutcome(archive, staging) != QStringLiteral("ok"));  // "out" is a file, not a folder
        const QFileInfo written(staging + "/out");
        QVERIFY(written.isFile());
        // isFile follows links, so the link itself has to be ruled out separately.
        QVERIFY(!written.isSymLink());
        QCOMPARE(fileBytes(written.filePath()), dir.path().toUtf8());
        QVERIFY(!QFileInfo::exists(dir.path() + "/evil.js"));
    }

    void limitsAndBrokenArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("maxTotal");
        QTest::addColumn<QString>("expected");
        // Too many bytes and too many entries are reported with this same message.
        const QString tooLarge = english().pluginErrTooLarge();
        const QByteArray megabyte(1024 * 1024, 'z');
        // Declares 10 bytes, inflates to 1 MiB: only counting what comes out catches it.
        QTest::newRow("declared sizes lie")
            << withDeclaredSizes(zipArchive({{"big.js", megabyte}}), 10) << qint64(64 * 1024) << tooLarge;
        // Each file is 40 KiB and fits alone; together they make 80 KiB, so the limit of 64 KiB
        // has to be counted across entries.
        QTest::newRow("honest sizes over the limit")
            << zipArchive({{"a.js", QByteArray(40 * 1024, 'a')}, {"b.js", QByteArray(40 * 1024, 'b')}})
            << qint64(64 * 1024) << tooLarge;
        // The limit is inclusive: exactly 64 KiB still passes.
        QTest::newRow("exactly at the limit")
            << zipArchive({{"a.js", QByteArray(64 * 1024, 'a')}}) << qint64(64 * 1024) << QStringLiteral("ok");
        // The entries are empty, so only their number can break a limit.
        QList<ZipEntry> many;
        for (int i = 0; i < 5001; ++i) many.append({QStringLiteral("f%1").arg(i), {}});
        QTest::newRow("5001 entries") << zipArchive(many) << UnpackLimits().maxTotalBytes << tooLarge;
        // Dropping one entry gives 5000, the highest number still accepted.
        many.removeLast();
        QTest::newRow("5000 entries") << zipArchive(many) << UnpackLimits().maxTotalBytes << QStringLiteral("ok");
        QTest::newRow("not a zip") << QByteArray("<html>not found</html>") << UnpackLimits().maxTotalBytes
                                   << english().pluginErrInvalidZip();
        QTest::newRow("empty download") << QByteArray() << UnpackLimits().maxTotalBytes
                                        << english().pluginErrInvalidZip();
    }
    void limitsAndBrokenArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, maxTotal);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // maxEntries is fixed at 5000 here, so the two entry-count rows don't depend on the
        // default. Only the byte limit varies by row.
        QCOMPARE(unpackOutcome(archive, dir.path(), {.maxEntries = 5000, .maxTotalBytes = maxTotal}), expected);
    }
};

QTEST_GUILESS_MAIN(TestPackageUnpack)
#include "tst_package_unpack.moc"
