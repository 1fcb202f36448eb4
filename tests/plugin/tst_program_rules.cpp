// Which programs a plug-in may start, where they are found and the
// environment they get, without starting any.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "plugin/program_rules.h"
#include "support/temp_env.h"
#include "support/test_files.h"

using namespace plugin::process;

namespace {

// Writes a tiny shell script and then replaces its whole permission set, so with executable false
// the owner can read and write but not run it. The file must exist before its permissions can be
// set.
void makeProgram(const QString& path, bool executable = true)
{
    writeBytes(path, "#!/bin/sh\n");
    QFile::setPermissions(path,
                          QFile::ReadOwner | QFile::WriteOwner | (executable ? QFile::ExeOwner : QFile::Permissions()));
}

}  // namespace

// Every test reads one folder tree that initTestCase builds once and no test changes, so rows can
// rely on files made for others. Qt Test calls each _data function first and then its partner once
// per row. The rows only ask the rule functions for an answer; no program in the tree is run.
class TestProgramRules : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The plug-in's own folder, empty until initTestCase sets it. The tests hand it to the rules
    // as the base for relative paths.
    QString plugin_;

private slots:
    // Runs before any _data function, so rows may use dir_. A failed check here makes Qt Test skip
    // the other tests.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        plugin_ = dir_.path() + "/plugin";
        makeProgram(plugin_ + "/bin/tool.exe");
        makeProgram(plugin_ + "/bin/run.sh");
        makeProgram(plugin_ + "/bin/plain.sh", false);
        // A folder normally carries execute permission too, so a search that looked at that bit
        // alone would take this one for a program.
        QDir().mkpath(plugin_ + "/bin/folder.sh");
        // The link's own path, bin/link.sh, stays inside the plug-in; only following it shows that
        // it ends outside.
        makeProgram(dir_.path() + "/outside.sh");
        QVERIFY(QFile::link(dir_.path() + "/outside.sh", plugin_ + "/bin/link.sh"));
        // The copies are spread so that search order shows: tool is runnable in both folders,
        // other exists only in the second, and plain is runnable only in the second.
        makeProgram(dir_.path() + "/path1/tool");
        makeProgram(dir_.path() + "/path2/tool");
        makeProgram(dir_.path() + "/path2/other");
        makeProgram(dir_.path() + "/path1/plain", false);
        makeProgram(dir_.path() + "/path2/plain");
    }

    void allowed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<bool>("allowed");
        const QString abs = QDir::cleanPath(dir_.path() + "/plugin/bin/tool.exe");
        QTest::newRow("star allows a name") << "ffmpeg" << QStringList{"*"} << true;
        // A lone star covers paths as well, unlike a star within a longer pattern, which stops at
        // a slash.
        QTest::newRow("star allows a path") << "../x/y" << QStringList{"*"} << true;
        QTest::newRow("exact name") << "ffmpeg" << QStringList{"ffmpeg"} << true;
        QTest::newRow("a name is not its file name") << "ffmpeg.exe" << QStringList{"ffmpeg"} << false;
        QTest::newRow("name with a star") << "ffmpeg.exe" << QStringList{"ffmpeg*"} << true;
        QTest::newRow("case counts") << "FFmpeg" << QStringList{"ffmpeg"} << false;
        QTest::newRow("later pattern") << "yt-dlp" << QStringList{"ffmpeg", "yt-*"} << true;
        QTest::newRow("path pattern") << "bin/tool.exe" << QStringList{"bin/*.exe"} << true;
        QTest::newRow("star stays in its folder") << "bin/sub/tool.exe" << QStringList{"bin/*.exe"} << false;
        // The command reduces to bin/tool.exe before it is matched.
        QTest::newRow("dot parts are normalised") << "./bin/../bin/tool.exe" << QStringList{"bin/*.exe"} << true;
        QTest::newRow("backslashes are separators") << "bin\\tool.exe" << QStringList{"bin/*.exe"} << true;
        QTest::newRow("path pattern ignores names") << "tool.exe" << QStringList{"bin/*.exe"} << false;
        QTest::newRow("name pattern ignores paths") << "bin/tool.exe" << QStringList{"tool*"} << false;
        // The absolute path lies in the plug-in folder, so it is matched by its place there,
        // bin/tool.exe.
        QTest::newRow("absolute command, relative pattern") << abs << QStringList{"bin/tool.exe"} << true;
        QTest::newRow("absolute pattern") << "/usr/bin/ffmpeg" << QStringList{"/usr/bin/*"} << true;
        QTest::newRow("absolute pattern, other folder")
            << "/usr/local/bin/ffmpeg" << QStringList{"/usr/bin/*"} << false;
        QTest::newRow("no patterns") << "ffmpeg" << QStringList{} << false;
        // The text ends in b and the pattern in c, so it can never match. A matcher that tried
        // every way to share 200 letters among 40 stars would practically never finish.
        QTest::newRow("many stars") << QString(200, 'a') + "b" << QStringList{QString(40, '*') + "c"} << false;
    }

    void allowed()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, patterns);
        QFETCH(bool, allowed);
        QCOMPARE(processAllowed(command, patterns, plugin_), allowed);
    }

    void leavingTheFolder_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("inside") << "bin/run.sh" << false;
        QTest::newRow("up and back in") << "bin/../bin/run.sh" << false;
        QTest::newRow("up and out") << "../outside.sh" << true;
        // With slashes this is bin/../../outside.sh: one step up undoes bin, the next leaves the
        // plug-in.
        QTest::newRow("out through backslashes") << "bin\\..\\..\\outside.sh" << true;
        QTest::newRow("a link that leads out") << "bin/link.sh" << true;
        QTest::newRow("a name") << "cat" << false;
        // False here doesn't mean the path is inside, only that this check judges relative paths.
        QTest::newRow("absolute paths follow the manifest") << "/bin/cat" << false;
    }

    void leavingTheFolder()
    {
        QFETCH(QString, command);
        QFETCH(bool, leaves);
        QCOMPARE(leavesFolder(command, plugin_), leaves);
    }

    void finding_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("found");  // relative to the temporary folder, "" for none
        QTest::newRow("path in the plugin") << "bin/run.sh"
                                            << "plugin/bin/run.sh";
        QTest::newRow("path with backslashes") << "bin\\tool.exe"
                                               << "plugin/bin/tool.exe";
        QTest::newRow("no extension is added") << "bin/run"
                                               << "";
        QTest::newRow("not executable") << "bin/plain.sh"
                                        << "";
        QTest::newRow("a folder is no program") << "bin/folder.sh"
                                                << "";
        QTest::newRow("first PATH folder wins") << "tool"
                                                << "path1/tool";
        QTest::newRow("later PATH folder") << "other"
                                           << "path2/other";
        QTest::newRow("non-executable file on PATH is skipped") << "plain"
                                                                << "path2/plain";
        // The plug-in has bin/tool.exe and PATH has tool, yet neither answers to this bare name.
        QTest::newRow("exact name only") << "tool.exe"
                                         << "";
        QTest::newRow("the plugin folder is not searched") << "run.sh"
                                                           << "";
    }

    void finding()
    {
        QFETCH(QString, command);
        QFETCH(QString, found);
        // Between the two real folders stand an empty entry and a relative one, and path1 comes
        // again at the end. None of these may change the result: tool still comes from the first
        // path1.
        const QByteArray path =
            (dir_.path() + "/path1::relative:" + dir_.path() + "/path2:" + dir_.path() + "/path1").toUtf8();
        // Has to be set before findProgram is called, which is given no search path of its own.
        ScopedEnv env("PATH", path);
        const std::optional<QString> program = findProgram(command, plugin_);
        // No program becomes an empty string, matching a row's "". Otherwise the row's path is put
        // under the temporary folder.
        QCOMPARE(program.value_or(QString()), found.isEmpty() ? QString() : dir_.path() + "/" + found);
    }

    void environment_data()
    {
        QTest::addColumn<bool>("withProxy");
        QTest::addColumn<QStringList>("given");     // NAME=value
        QTest::addColumn<QStringList>("expected");  // sorted NAME=value
        const QStringList all{"ALL_PROXY=http://proxy.test:3128",
                              "HTTPS_PROXY=http://proxy.test:3128",
                              "HTTP_PROXY=http://proxy.test:3128",
                              "KEEP=1",
                              "NO_PROXY=localhost,127.0.0.1,::1,.corp.example,intranet",
                              "all_proxy=http://proxy.test:3128",
                              "http_proxy=http://proxy.test:3128",
                              "https_proxy=http://proxy.test:3128",
                              "no_proxy=localhost,127.0.0.1,::1,.corp.example,intranet"};
        QTest::newRow("no proxy: as it is")
            << false << QStringList{"KEEP=1", "http_proxy=x"} << QStringList{"KEEP=1", "http_proxy=x"};
        QTest::newRow("proxy fills all") << true << QStringList{"KEEP=1"} << all;
        // A variable set in one case stops the other from being added: https_proxy=mine means no
        // HTTPS_PROXY. Only ALL_PROXY, given in neither case, is filled in both.
        QTest::newRow("either case keeps a variable")
            << true << QStringList{"https_proxy=mine", "HTTP_PROXY=theirs", "no_proxy=a"}
            << QStringList{"ALL_PROXY=http://proxy.test:3128", "HTTP_PROXY=theirs", "all_proxy=http://proxy.test:3128",
                           "https_proxy=mine", "no_proxy=a"};
        QTest::newRow("upper-case no-proxy is kept")
            << true << QStringList{"NO_PROXY=b", "ALL_PROXY=c", "HTTPS_PROXY=d", "HTTP_PROXY=e"}
            << QStringList{"ALL_PROXY=c", "HTTPS_PROXY=d", "HTTP_PROXY=e", "NO_PROXY=b"};
    }

    void environment()
    {
        QFETCH(bool, withProxy);
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        // Starts empty, so proxy variables of the machine running the test cannot reach the
        // result.
        QProcessEnvironment base;
        // Splits at the first equals sign only, so a value may contain more of them.
        for (const QString& pair : given) base.insert(pair.section('=', 0, 0), pair.section('=', 1));
        std::optional<net::HttpProxy> proxy;
        if (withProxy) proxy = net::HttpProxy("proxy.test", 3128, {"*.corp.example", "10.0.0.0/8", "intranet"});
        QStringList seen = childEnvironment(proxy, base).toStringList();
        // The order of toStringList is not something to rely on, so the list is sorted to match
        // the rows.
        seen.sort();
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(TestProgramRules)
#include "tst_program_rules.moc"
