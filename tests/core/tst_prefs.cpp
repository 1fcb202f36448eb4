#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/prefs.h"
#include "support/json_text.h"
#include "support/test_files.h"

class TestPrefs : public QObject {
    Q_OBJECT

private slots:
    void readGivesEmptyObjectForAnythingButAnObject_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("invalid") << QByteArray("{nope");
        QTest::newRow("list") << QByteArray("[1,2]");
        QTest::newRow("text") << QByteArray("\"x\"");
        QTest::newRow("empty file") << QByteArray();
    }
    void readGivesEmptyObjectForAnythingButAnObject()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        QCOMPARE(dumped(prefs::read(path)), QStringLiteral("{}"));
        writeBytes(path, content);
        QCOMPARE(dumped(prefs::read(path)), QStringLiteral("{}"));
    }

    void mergeKeepsOrderAndForeignKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        writeBytes(path, R"({"volume":0.5,"foreign":{"a":1},"lang":"de","muted":true})");
        prefs::save(path, Json{{"lang", "fr"}, {"start", "/home"}});
        QCOMPARE(fileBytes(path),
                 QByteArray(R"({"volume":0.5,"foreign":{"a":1},"lang":"fr","muted":true,"start":"/home"})"));
        prefs::save(path, Json{{"start", nullptr}});
        QCOMPARE(dumped(prefs::read(path)["start"]), QStringLiteral("null"));
    }

    void createsFoldersAndOwnerOnlyFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("support/deeper/prefs.json");
        prefs::save(path, Json{{"mcp", {{"token", "secret"}}}});
        QCOMPARE(dumped(prefs::read(path)["mcp"]["token"]), QStringLiteral("\"secret\""));
        const auto file = QFile::permissions(path);
        QVERIFY(file.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!(file & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        const auto folder = QFile::permissions(dir.filePath("support"));
        QVERIFY(!(folder & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)));

        // An existing file with loose permissions is tightened on rewrite.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther);
        prefs::save(path, Json{{"lang", "en"}});
        QVERIFY(!(QFile::permissions(path) & QFile::ReadOther));
    }

    void unparsableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        writeBytes(path, R"({"volume":0.5,"lang":"de")");  // cut short
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: .* kept as .*prefs.json.bad$"));
        prefs::save(path, Json{{"muted", true}});
        QCOMPARE(fileBytes(path + ".bad"), QByteArray(R"({"volume":0.5,"lang":"de")"));
        QCOMPARE(fileBytes(path), QByteArray(R"({"muted":true})"));
    }

    void noTemporaryFilesLeftBehind()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        for (int i = 0; i < 3; ++i) prefs::save(path, Json{{"n", i}});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prefs.json"});
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
