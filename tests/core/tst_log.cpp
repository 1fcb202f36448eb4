#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/log.h"
#include "platform/desktop_opener.h"
#include "support/test_files.h"

namespace {

const char kCrashFolderVariable[] = "TST_LOG_CRASH_FOLDER";
const qint64 kMiB = 1'048'576;

// The log's lines with the time stamp taken off; "" when a line has none.
QStringList linesWithoutTime(const QString& path)
{
    static const QRegularExpression stamp(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(?:\\d{3})? "));
    QStringList out;
    const QString text = QString::fromUtf8(fileBytes(path));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = stamp.match(line);
        out.append(match.hasMatch() ? line.mid(match.capturedLength()) : QStringLiteral("<no time> ") + line);
    }
    return out;
}

// Run as a child process: the exception escapes main.
int throwUncaught(const QString& folder)
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    AppLog::init(folder);
    AppLog::captureErrors();
    throw StateError(QStringLiteral("boom"));
}

}  // namespace

// Receives what QDesktopServices would hand to the desktop.
class UrlSink : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestLog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString logPath() const { return dir_.filePath(QStringLiteral("logs/app.log")); }
    QString logsDir() const { return dir_.filePath(QStringLiteral("logs")); }

private slots:
    void cleanup()
    {
        AppLog::close();
        QDir(logsDir()).removeRecursively();
    }

    void writesStampedLinesInTheGivenFolder()
    {
        QVERIFY(!AppLog::dir());
        AppLog::write(AppLog::Level::Info, QStringLiteral("before init"));  // goes nowhere
        AppLog::init(logsDir());
        QCOMPARE(AppLog::dir(), std::optional<QString>(logsDir()));
        AppLog::write(AppLog::Level::Info, QStringLiteral("Melvanto 3.0.0 启动（linux 6.1）"));
        AppLog::write(AppLog::Level::Error, QStringLiteral("failed\n  at frame 1"));
        AppLog::write(AppLog::Level::Warning, QStringLiteral("full"));
        QCOMPARE(linesWithoutTime(logPath()),
                 (QStringList{"I Melvanto 3.0.0 启动（linux 6.1）", "E failed", "<no time>   at frame 1", "W full"}));

        // A second start appends to the same file.
        AppLog::init(logsDir());
        AppLog::write(AppLog::Level::Info, QStringLiteral("again"));
        QCOMPARE(linesWithoutTime(logPath()).last(), QStringLiteral("I again"));
    }

    void rotatesOnlyAboveOneMiB_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("exactly 1 MiB stays") << kMiB << false;
        QTest::newRow("one byte more moves") << kMiB + 1 << true;
    }

    void rotatesOnlyAboveOneMiB()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        QVERIFY(QDir().mkpath(logsDir()));
        const QByteArray old(size, 'x');
        writeBytes(logPath(), old);
        writeBytes(dir_.filePath(QStringLiteral("logs/app.1.log")), "older run");

        AppLog::init(logsDir());
        AppLog::write(AppLog::Level::Info, QStringLiteral("new run"));
        AppLog::close();

        const QByteArray current = fileBytes(logPath());
        const QByteArray previous = fileBytes(dir_.filePath(QStringLiteral("logs/app.1.log")));
        if (rotated) {
            QCOMPARE(previous, old);
            QVERIFY(current.endsWith(" I new run\n"));
            QVERIFY(current.size() < 64);
        } else {
            QCOMPARE(previous, QByteArray("older run"));
            QVERIFY(current.startsWith(old));
            QVERIFY(current.endsWith(" I new run\n"));
        }
    }

    void stopsAtTheRunCapWithOneWarning()
    {
        // Lines are 23 or 26 bytes of time, " I " and the message with its
        // line feed; the cap counts UTF-8 bytes, so 20 CJK characters are 60.
        AppLog::init(logsDir(), LogLimits{kMiB, 100});
        const QString wide = QString(20, QChar(0x65E5));
        AppLog::write(AppLog::Level::Info, wide);                          // 87..90 bytes: fits
        AppLog::write(AppLog::Level::Info, QStringLiteral("0123456789"));  // 37..40 more: over the cap
        AppLog::write(AppLog::Level::Info, QStringLiteral("x"));           // after the cap: nothing
        AppLog::write(AppLog::Level::Error, QStringLiteral("y"));
        QCOMPARE(linesWithoutTime(logPath()),
                 (QStringList{"I " + wide, QStringLiteral("W 本次日志已满，后面的不再记录")}));

        // The count starts again with the next start.
        AppLog::init(logsDir(), LogLimits{kMiB, 100});
        AppLog::write(AppLog::Level::Info, QStringLiteral("next run"));
        QCOMPARE(linesWithoutTime(logPath()).last(), QStringLiteral("I next run"));
    }

    void redact_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");

        QTest::newRow("authorization header") << "Authorization: Bearer abc.def"
                                              << "Authorization: ***";
        QTest::newRow("only the rest of that line") << "GET /a\ncookie: sid=1; x=2\nAccept: */*"
                                                    << "GET /a\ncookie: ***\nAccept: */*";
        QTest::newRow("set-cookie with blanks") << "Set-Cookie:  a=b; Path=/"
                                                << "Set-Cookie:  ***";
        QTest::newRow("proxy-authorization with equals") << "proxy-authorization=Basic eHl6"
                                                         << "proxy-authorization=***";
        QTest::newRow("query parameter") << "/api?id=7&api_token=xyz&x=1"
                                         << "/api?id=7&api_token=***&x=1";
        QTest::newRow("parameter up to a blank") << "refreshToken=abc next"
                                                 << "refreshToken=*** next";
        QTest::newRow("parameter names in capitals") << "PASSWORD=hunter2&Passwd=x"
                                                     << "PASSWORD=***&Passwd=***";
        QTest::newRow("secret up to a quote") << "client_secret=s3cr3t\""
                                              << "client_secret=***\"";
        QTest::newRow("key parameters") << "?api_key=k1&apikey=k2&apiKey=k3&page=2"
                                        << "?api_key=***&apikey=***&apiKey=***&page=2";
        QTest::newRow("json string member") << "{\"password\":\"hunter2\",\"id\":1}"
                                            << "{\"password\":\"***\",\"id\":1}";
        QTest::newRow("json member with blanks") << "{\"access_token\" : \"a.b.c\"}"
                                                 << "{\"access_token\" : \"***\"}";
        QTest::newRow("json member with escaped quote") << "{\"secret\":\"ab\\\"cd\",\"n\":2}"
                                                        << "{\"secret\":\"***\",\"n\":2}";
        QTest::newRow("json key member") << "{\"apiKey\":\"k\"}"
                                         << "{\"apiKey\":\"***\"}";
        QTest::newRow("json header map") << "{\"headers\":{\"Authorization\":\"Bearer x\",\"Cookie\":\"a=b\"}}"
                                         << "{\"headers\":{\"Authorization\":\"***\",\"Cookie\":\"***\"}}";
        QTest::newRow("json number unchanged") << "{\"password\":12345}"
                                               << "{\"password\":12345}";
        QTest::newRow("json object unchanged") << "{\"secret\":{\"b\":1}}"
                                               << "{\"secret\":{\"b\":1}}";
        QTest::newRow("json list of texts") << "{\"token\":[\"S\"],\"ids\":[\"a\"]}"
                                            << "{\"token\":[\"***\"],\"ids\":[\"a\"]}";
        QTest::newRow("json list of several texts") << "{\"cookie\": [\"a=1\", \"b=\\\"2\"]}"
                                                    << "{\"cookie\": [\"***\"]}";
        QTest::newRow("json member with hyphens") << "{\"X-Api-Key\": \"S\"}"
                                                  << "{\"X-Api-Key\": \"***\"}";
        QTest::newRow("json member with hyphens, lower case") << "{\"x-auth-token\":\"S\"}"
                                                              << "{\"x-auth-token\":\"***\"}";
        QTest::newRow("api key header line") << "X-Api-Key: S"
                                             << "X-Api-Key: ***";
        QTest::newRow("auth token header line") << "GET /x\nX-Auth-Token: S\nAccept: */*"
                                                << "GET /x\nX-Auth-Token: ***\nAccept: */*";
        QTest::newRow("assignment with blanks") << "password = S next"
                                                << "password = *** next";
        QTest::newRow("name and colon") << "password: S, user: u"
                                        << "password: ***, user: u";
        QTest::newRow("script object") << "{ token: 'S' }"
                                       << "{ token: '***' }";
        QTest::newRow("user info in an address") << "proxy http://user:S@proxy:3128 set"
                                                 << "proxy http://user:***@proxy:3128 set";
        QTest::newRow("address without user info") << "http://proxy:3128/a@b"
                                                   << "http://proxy:3128/a@b";
        QTest::newRow("bare bearer value") << "sent Bearer S.t-u to the host"
                                           << "sent Bearer *** to the host";
        QTest::newRow("qt debug form of header pairs")
            << "QList(std::pair(\"Accept\",\"*/*\"), std::pair(\"Authorization\",\"Bearer S\"))"
            << "QList(std::pair(\"Accept\",\"*/*\"), std::pair(\"Authorization\",\"***\"))";
        QTest::newRow("qt debug form of a cookie pair") << "(\"Cookie\", \"sid=S\")"
                                                        << "(\"Cookie\", \"***\")";
        QTest::newRow("other names unchanged") << "tokens=3 tokenizer=x id=9 {\"name\":\"a\"}"
                                               << "tokens=3 tokenizer=x id=9 {\"name\":\"a\"}";
        QTest::newRow("other names with colons unchanged") << "tokens: 3, name: 'a', \"id\": \"x\""
                                                           << "tokens: 3, name: 'a', \"id\": \"x\"";
    }

    void redact()
    {
        QFETCH(QString, text);
        QTEST(AppLog::redact(text), "masked");
    }

    void createsTheFoldersAndTheLogOwnerOnly()
    {
        const QString support = dir_.filePath(QStringLiteral("support"));
        AppLog::init(support + QStringLiteral("/logs"));
        AppLog::write(AppLog::Level::Info, QStringLiteral("x"));
        const auto loose = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                           QFile::WriteOther | QFile::ExeOther;
        for (const QString& folder : {support, support + QStringLiteral("/logs")})
            QVERIFY2(!(QFile::permissions(folder) & loose), qPrintable(folder));
        QVERIFY(QFile::permissions(support + QStringLiteral("/logs/app.log")) & QFile::WriteOwner);
        QVERIFY(!(QFile::permissions(support + QStringLiteral("/logs/app.log")) & loose));
        AppLog::close();
        QDir(support).removeRecursively();
    }

    void writtenLinesAreMasked()
    {
        AppLog::init(logsDir());
        AppLog::write(AppLog::Level::Info, QStringLiteral("GET https://api.example/x?access_token=abc"));
        QCOMPARE(linesWithoutTime(logPath()), QStringList{"I GET https://api.example/x?access_token=***"});
    }

    void capturesQtMessages()
    {
        AppLog::init(logsDir());
        AppLog::captureErrors();
        AppLog::captureErrors();  // a second call changes nothing
        qDebug("debug line");
        qInfo("info line");
        QTest::ignoreMessage(QtWarningMsg, "prefs: broken");
        qWarning("prefs: broken");
        QTest::ignoreMessage(QtCriticalMsg, "painted badly");
        qCritical("painted badly");
        qDebug("%s", "");  // empty: not logged
        AppLog::close();
        qDebug("after close");  // the previous handler is back

        QCOMPARE(linesWithoutTime(logPath()),
                 (QStringList{"I debug line", "I info line", "I prefs: broken", "E painted badly"}));
    }

    void writesFromManyThreadsStayWhole()
    {
        AppLog::init(logsDir());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 200; ++i)
                    AppLog::write(AppLog::Level::Info,
                                  QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(50, u'='));
            });
        }
        for (auto& thread : threads) thread.join();
        const QStringList lines = linesWithoutTime(logPath());
        QCOMPARE(lines.size(), 800);
        static const QRegularExpression whole(QStringLiteral("^I thread \\d line \\d+ ={50}$"));
        for (const QString& line : lines) QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    void failedOpenLeavesNoLog()
    {
        QVERIFY(QDir().mkpath(logsDir()));
        writeBytes(dir_.filePath(QStringLiteral("blocker")), "a file, not a folder");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^log: ")));
        AppLog::init(dir_.filePath(QStringLiteral("blocker/logs")));
        QVERIFY(!AppLog::dir());
        QVERIFY(!AppLog::openFolder());
        AppLog::write(AppLog::Level::Info, QStringLiteral("nowhere"));
    }

    void openFolderHandsTheFolderToTheDesktop()
    {
        AppLog::init(logsDir());
        platform::setExternalOpener(&platform::desktopOpener());
        UrlSink sink;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        const bool result = AppLog::openFolder();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(result);
        QCOMPARE(sink.urls, QList<QUrl>{QUrl::fromLocalFile(QDir(logsDir()).absolutePath())});
    }

    void uncaughtExceptionIsLoggedAtE()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kCrashFolderVariable), logsDir());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList lines = linesWithoutTime(logPath());
        QVERIFY2(!lines.isEmpty(), "nothing logged");
        QCOMPARE(lines.first(), QStringLiteral("E Bad state: boom"));
        QVERIFY(lines.size() > 1);  // the stack trace follows without prefixes
        QVERIFY(lines[1].startsWith(QStringLiteral("<no time> ")));
        QVERIFY(
            QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("未捕获的异常：Bad state: boom")));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kCrashFolderVariable))
        return throwUncaught(qEnvironmentVariable(kCrashFolderVariable));
    QGuiApplication app(argc, argv);
    TestLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log.moc"
