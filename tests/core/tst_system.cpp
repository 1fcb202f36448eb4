/*
 * Checks version comparison, the home and support folders, and what may be opened outside the
 * program. Calls to open something go through the opener installed in initTestCase to
 * QDesktopServices, where an OpenedUrls object stands in for the desktop and records each address.
 * The tests can so compare the returned bool with what was really passed on. The installed opener
 * is shared by the whole run, so a test that removes it has to put it back.
 */
#include <QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/errors.h"
#include "core/system.h"
#include "core/version.h"
#include "platform/desktop_opener.h"
#include "support/temp_env.h"

// Receives what QDesktopServices would hand to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    OpenedUrls()
    {
        // Schemes that must be refused are registered too: if one got through, it would land in
        // urls and fail the test instead of starting something on this machine. Qt looks the slot
        // up by the text "open", so the slot and this text must be renamed together.
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        // Handlers are registered for the whole process, so this list must name the same schemes
        // as the constructor.
        for (const char* scheme : {"http", "https", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// The state error a task ends with ("" when it succeeds). QCoro::waitFor does
// not pass exceptions on, so they are caught inside a coroutine.
QCoro::Task<QString> failureOf(QCoro::Task<Json> task)
{
    // Only StateError is turned into text; an exception of another type leaves this coroutine as
    // an exception.
    try {
        co_await std::move(task);
    } catch (const StateError& error) {
        co_return error.message();
    }
    co_return QString();
}

}  // namespace

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    // The program installs the desktop's opener at start.
    void initTestCase() { platform::setExternalOpener(&platform::desktopOpener()); }

    void compareVersions_data()
    {
        // The result is a number, not just a sign: the left part minus the right part at the first
        // place where the two differ.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("v prefix and missing part") << "v1.2"
                                                   << "1.2.0" << 0;
        QTest::newRow("capital V prefix") << "V1.2"
                                          << "1.2.0" << 0;
        // The first parts are equal, then 10 - 9 gives 1; compared as text, "10" would sort before
        // "9".
        QTest::newRow("numbers, not text") << "1.10.0"
                                           << "1.9.9" << 1;
        QTest::newRow("pre-release suffix ignored") << "1.2.3-beta.1"
                                                    << "1.2.3" << 0;
        QTest::newRow("build suffix ignored") << "3.0.0+42"
                                              << "3.0.0" << 0;
        QTest::newRow("fourth part ignored") << "1.2.3.9"
                                             << "1.2.3" << 0;
        // Text without digits reads as 0.0.0, so the third part decides: 0 - 1 = -1.
        QTest::newRow("no digits counts as zero") << "latest"
                                                  << "0.0.1" << -1;
        QTest::newRow("blanks trimmed") << " v2.0.0 "
                                        << "1.9" << 1;
        // 2 - 10 = -8, which a comparison that returned only -1, 0 or 1 would fail.
        QTest::newRow("difference of the first unequal part") << "2.0"
                                                              << "10.0" << -8;
        QTest::newRow("older minor") << "3.0.0"
                                     << "3.1.0" << -1;
        QTest::newRow("equal") << "3.0.0"
                               << "3.0.0" << 0;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(version::compareVersions(a, b), "result");
        // Swapping the arguments must flip the sign and keep the size, so each row also covers its
        // mirror case, such as 8 for "10.0" against "2.0".
        QCOMPARE(version::compareVersions(b, a), -version::compareVersions(a, b));
    }

    // The version is written out here, so raising the program's version means changing this line
    // as well.
    void programVersion() { QCOMPARE(version::appVersion(), QStringLiteral("3.0.0")); }

    void folders_data()
    {
        QTest::addColumn<QByteArray>("appData");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("userProfile");
        QTest::addColumn<QString>("homeDir");
        QTest::addColumn<QString>("supportDir");
        // A null array marks a variable that is not set in that row.
        const QByteArray unset;
        QTest::newRow("APPDATA first") << QByteArray("/data/roaming") << QByteArray("/home/u") << unset << "/home/u"
                                       << "/data/roaming/Melvanto";
        // USERPROFILE is set here as well, which shows that HOME wins over it.
        QTest::newRow("HOME without APPDATA") << unset << QByteArray("/home/u") << QByteArray("/profile") << "/home/u"
                                              << "/home/u/Melvanto";
        QTest::newRow("USERPROFILE last") << unset << unset << QByteArray("/profile") << "/profile"
                                          << "/profile/Melvanto";
        // The home folder is returned as it was set, slash included, while the support folder is
        // joined with a single slash.
        QTest::newRow("trailing slash") << unset << QByteArray("/home/u/") << unset << "/home/u/"
                                        << "/home/u/Melvanto";
        // With no variable to go by, the home folder is empty and the support folder becomes a
        // relative path.
        QTest::newRow("nothing set") << unset << unset << unset << ""
                                     << "Melvanto";
    }

    void folders()
    {
        QFETCH(QByteArray, appData);
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, userProfile);
        // All three variables are controlled in each row, so those of the machine running the test
        // cannot decide the result. The objects must stay in scope until both folders have been
        // read.
        ScopedEnv a("APPDATA", appData);
        ScopedEnv h("HOME", home);
        ScopedEnv u("USERPROFILE", userProfile);
        QTEST(sys::homeDir(), "homeDir");
        QTEST(sys::supportDir(), "supportDir");
    }

    void openExternalPassesOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened");  // "" when refused
        QTest::newRow("https") << "https://github.com/melvanto/melvanto"
                               << "https://github.com/melvanto/melvanto";
        QTest::newRow("http with query") << "http://music.example/a?b=c"
                                         << "http://music.example/a?b=c";
        QTest::newRow("non-ASCII path") << "https://music.example/搜索?q=歌"
                                        << "https://music.example/搜索?q=歌";
        QTest::newRow("blanks trimmed") << "  https://music.example/  "
                                        << "https://music.example/";
        QTest::newRow("file address") << "file:///etc/passwd"
                                      << "";
        QTest::newRow("script address") << "javascript:alert(1)"
                                        << "";
        QTest::newRow("ftp") << "ftp://files.example/x"
                             << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("plain path") << "/usr/bin/xterm"
                                    << "";
        QTest::newRow("program name") << "calc.exe"
                                      << "";
        // Blanks around an address are trimmed, as a row above shows, but blanks inside it make
        // the whole text refused, even though it starts like a valid address.
        QTest::newRow("command text") << "https://a.example/ & rm -rf ~"
                                      << "";
    }

    void openExternalPassesOnlyWebAddresses()
    {
        QFETCH(QString, target);
        QFETCH(QString, opened);
        OpenedUrls desktop;
        // The return value must agree with what the desktop received: true with exactly one
        // address, false with none.
        QCOMPARE(sys::openExternal(target), !opened.isEmpty());
        if (opened.isEmpty()) {
            QVERIFY(desktop.urls.isEmpty());
        } else {
            QCOMPARE(desktop.urls, QList<QUrl>{QUrl(opened)});
        }
    }

    void nothingOpensWithoutAnOpener()
    {
        QTemporaryDir dir;
        OpenedUrls desktop;
        platform::setExternalOpener(nullptr);
        const bool web = sys::openExternal(QStringLiteral("https://music.example/"));
        const bool folder = sys::openExternalFolder(dir.path());
        // The opener is put back before the checks, because a failing QVERIFY returns at once and
        // would leave the later tests without one.
        platform::setExternalOpener(&platform::desktopOpener());
        QVERIFY(!web);
        QVERIFY(!folder);
        QVERIFY(desktop.urls.isEmpty());
    }

    void openExternalFolderPassesOnlyFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("logs")));
        QFile file(dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OpenedUrls desktop;

        QVERIFY(sys::openExternalFolder(dir.filePath(QStringLiteral("logs"))));
        QVERIFY(!sys::openExternalFolder(file.fileName()));
        QVERIFY(!sys::openExternalFolder(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!sys::openExternalFolder(QString()));
        // The three refused calls must have added nothing, so the list holds just the folder from
        // the first call.
        QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("logs")))});
    }

    void webSignInIsNotOffered()
    {
        QCOMPARE(QCoro::waitFor(failureOf(sys::webSignIn(Json::object()))),
                 QStringLiteral("webSignIn is only available on macOS for now"));
    }
};

// QDesktopServices belongs to Qt Gui, so this test needs more than the core application object of
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TestSystem)
#include "tst_system.moc"
