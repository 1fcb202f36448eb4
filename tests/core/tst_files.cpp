/*
 * Checks file reading, JSON parsing and tree removal against real files in temporary folders. The
 * read and nesting tests are table-driven: a data slot fills the rows, and the slot of the same
 * name runs once for each. Failures are expected as exceptions, and the read test turns them into
 * text so that one comparison covers both outcomes. The removal test builds a tree of its own and
 * inspects what is left after the call has thrown.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "core/files.h"
#include "core/json.h"
#include "support/json_text.h"
#include "support/stuck_file.h"
#include "support/test_files.h"

namespace {

// Nests arrays exactly `depth` deep: 2 gives "[[]]".
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

// The reason of a failed read, or "" when it succeeded.
QString readFailure(const QString& path, qint64 maxBytes)
{
    // Only FileError becomes text; another exception type would escape and fail the test.
    try {
        files::readAll(path, maxBytes);
    } catch (const files::FileError& error) {
        return error.text();
    }
    return {};
}

}  // namespace

class TestFiles : public QObject {
    Q_OBJECT

private:
    // Shared by the slots, so the file names they create in it must not clash. It is removed with
    // the test object.
    QTemporaryDir dir_;

private slots:
    void readsOnlyRegularFilesUpToTheCap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("failure");  // a part of it; empty: the read succeeds

        const QString file = dir_.filePath("a.txt");
        writeBytes(file, "0123456789");
        const QString link = dir_.filePath("link.txt");
        QFile::link(file, link);
        const QString fifo = dir_.filePath("pipe.lrc");
        // A failed check returns from this slot before a row is added.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = dir_.filePath("zero.lrc");
        QFile::link(QStringLiteral("/dev/zero"), zero);

        QTest::newRow("regular file") << file << files::kReadLimit << QString();
        // The file holds 10 bytes, so a cap of 10 still reads it while 9 in the row below is
        // refused: the cap is inclusive.
        QTest::newRow("exactly the cap") << file << qint64(10) << QString();
        QTest::newRow("link to a regular file") << link << files::kReadLimit << QString();
        QTest::newRow("one byte over the cap") << file << qint64(9) << QStringLiteral("is larger than 9 bytes");
        // Neither waits for a writer nor reads without end.
        QTest::newRow("pipe") << fifo << files::kReadLimit << QStringLiteral("is not a regular file");
        QTest::newRow("link to a device") << zero << files::kReadLimit << QStringLiteral("is not a regular file");
        QTest::newRow("folder") << dir_.path() << files::kReadLimit << QStringLiteral("is not a regular file");
        QTest::newRow("missing") << dir_.filePath("none") << files::kReadLimit << QStringLiteral("Opening failed");
    }

    void readsOnlyRegularFilesUpToTheCap()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, failure);
        const QString reason = readFailure(path, maxBytes);
        if (failure.isEmpty()) {
            QCOMPARE(reason, QString());
            // Every row that succeeds leads to the same ten-byte file, directly or through the
            // link, so one expected content serves them all.
            QCOMPARE(files::readAll(path, maxBytes), QByteArray("0123456789"));
        } else {
            QVERIFY2(reason.contains(failure), qPrintable(reason));
        }
    }

    void deepNestingIsAParseError_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("at the limit") << nested(json::kMaxDepth) << true;
        QTest::newRow("one deeper") << nested(json::kMaxDepth + 1) << false;
        QTest::newRow("100,000 arrays") << nested(100'000) << false;
        QTest::newRow("100,000 objects in a member")
            << "{\"x\":" + QByteArray(100'000, '{') + QByteArray(100'000, '}') + "}" << false;
        // Brackets inside texts are not nesting.
        QTest::newRow("brackets in a text") << "[\"" + QByteArray(100'000, '[') + "\\\"\"]" << true;
    }

    void deepNestingIsAParseError()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        if (accepted) {
            QVERIFY(!json::parse(text).is_null());
        } else {
            QVERIFY_THROWS_EXCEPTION(Json::parse_error, json::parse(text));
        }
    }

    void readJsonOfADeeplyNestedFileFails()
    {
        const QString path = dir_.filePath("player.json");
        // The deep value sits under a member beside a valid one, so the whole file is refused even
        // though the nesting is not at the top level.
        writeBytes(path, "{\"tracks\":[],\"unknown\":" + nested(100'000) + "}");
        QVERIFY_THROWS_EXCEPTION(Json::parse_error, files::readJson(path));
    }

    void removeTreeRemovesAllButWhatCannotGo()
    {
        QTemporaryDir dir;
        const QString tree = dir.filePath("tree");
        // The names surround the stuck file: siblings beside its folder, and entries that sort
        // after "a". Stopping at the first failure would probably leave some of them behind.
        for (const char* name : {"a/first", "a/last", "b/inner/file", "top", "z/last"})
            writeBytes(tree + u'/' + QLatin1String(name), "x");
        QDir().mkpath(tree + "/a/held");
        // Must outlive the removeTree call below, as the file has to be stuck while the tree is
        // being removed.
        const StuckFile held(tree + "/a/held/file", "in use");
        if (!held.stuck()) QSKIP("this file system cannot keep a file from being deleted");
        // A link inside leads out of the tree: only the link goes.
        writeBytes(dir.filePath("outside/kept"), "mine");
        QVERIFY(QFile::link(dir.filePath("outside"), tree + "/b/link"));

        // The failure is still reported, though the checks below require everything removable to
        // be gone.
        QVERIFY_THROWS_EXCEPTION(files::FileError, files::removeTree(tree));

        // One survivor: a/first and a/last went although their folder had to stay.
        QCOMPARE(filesBelow(tree), QStringList{"a/held/file"});
        // The folder that held the link is gone, so the link went too; the next check shows its
        // target was not followed.
        QVERIFY(!QFileInfo(tree + "/b").exists());
        QCOMPARE(fileBytes(dir.filePath("outside/kept")), QByteArray("mine"));
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
