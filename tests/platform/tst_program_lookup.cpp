// Program lookup on PATH.
#include <QTest>

#include "platform/program_lookup.h"
#include "support/temp_env.h"

class TestProgramLookup : public QObject {
    Q_OBJECT

private slots:
    void searchPathKeepsAbsoluteFoldersOnce_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("unset") << QByteArray() << QStringList{};
        // Splitting gives /b, an empty entry, /a, /b and an empty entry. Dropping the empty ones
        // and the second /b leaves /b and /a, in the order of their first appearance.
        QTest::newRow("order, empty entries, repeats") << QByteArray("/b::/a:/b:") << QStringList{"/b", "/a"};
        // Relative entries would search the current folder.
        QTest::newRow("relative entries") << QByteArray(".:bin:/usr/bin") << QStringList{"/usr/bin"};
        QTest::newRow("semicolons are part of a name") << QByteArray("/x;/y") << QStringList{"/x;/y"};
    }

    void searchPathKeepsAbsoluteFoldersOnce()
    {
        QFETCH(QByteArray, path);
        QFETCH(QStringList, folders);
        ScopedEnv env("PATH", path);
        QCOMPARE(platform::searchPath(), folders);
    }

    void namesWithASlashAreNotLookedUp()
    {
        ScopedEnv env("PATH", "/bin:/usr/bin");
        // Finding sh first proves that this PATH works, so the two refusals below come from the
        // names themselves. Joined to a folder, an empty name would give the folder, which exists
        // but is no program.
        QVERIFY(platform::findOnPath("sh").has_value());
        QVERIFY(!platform::findOnPath("bin/sh").has_value());
        QVERIFY(!platform::findOnPath("").has_value());
    }
};

QTEST_GUILESS_MAIN(TestProgramLookup)
#include "tst_program_lookup.moc"
