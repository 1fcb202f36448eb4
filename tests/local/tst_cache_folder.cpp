/*
 * Checks which folder cacheFolder() derives from the environment: LOCALAPPDATA first, then
 * XDG_CACHE_HOME, then .cache below HOME.
 */
#include <QTest>

#include "music/local/cache_folder.h"
#include "support/temp_env.h"

class TestCacheFolder : public QObject {
    Q_OBJECT

private slots:
    void followsTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("localAppData");
        QTest::addColumn<QByteArray>("xdgCache");
        QTest::addColumn<QString>("expected");
        // Both variables are set, so this row shows the precedence. The first also gets a Cache
        // folder below the program's own, which the XDG path does not.
        QTest::newRow("LOCALAPPDATA wins")
            << QByteArray("/tmp/lad") << QByteArray("/tmp/xdg") << "/tmp/lad/Melvanto/Cache";
        QTest::newRow("XDG cache folder") << QByteArray() << QByteArray("/tmp/xdg") << "/tmp/xdg/Melvanto";
        // This array is empty but not null, a difference that QByteArray keeps, so the row is
        // distinct from the one above.
        QTest::newRow("empty LOCALAPPDATA counts as unset")
            << QByteArray("") << QByteArray("/tmp/xdg") << "/tmp/xdg/Melvanto";
    }
    void followsTheEnvironment()
    {
        QFETCH(QByteArray, localAppData);
        QFETCH(QByteArray, xdgCache);
        QFETCH(QString, expected);
        // The variables have to be in place before cacheFolder() is called.
        const ScopedEnv local("LOCALAPPDATA", localAppData);
        const ScopedEnv xdg("XDG_CACHE_HOME", xdgCache);
        QCOMPARE(local::cacheFolder(), expected);
    }

    void defaultsToTheHomeCache()
    {
        const ScopedEnv local("LOCALAPPDATA", QByteArray());
        const ScopedEnv xdg("XDG_CACHE_HOME", QByteArray());
        const ScopedEnv home("HOME", QByteArray("/tmp/somebody"));
        QCOMPARE(local::cacheFolder(), QStringLiteral("/tmp/somebody/.cache/Melvanto"));
    }
};

QTEST_GUILESS_MAIN(TestCacheFolder)
#include "tst_cache_folder.moc"
