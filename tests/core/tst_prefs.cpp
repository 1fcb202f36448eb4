#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

    void aSecondUnparsableFileKeepsTheFirstAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: .* kept as "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: .* kept as "));
        writeBytes(path, "{first");
        prefs::save(path, Json{{"n", 1}});
        writeBytes(path, "{second");
        prefs::save(path, Json{{"n", 2}});
        QCOMPARE(fileBytes(path), QByteArray(R"({"n":2})"));
        QCOMPARE(fileBytes(path + ".bad"), QByteArray("{first"));
        const QStringList aside = QDir(dir.path()).entryList({"prefs.json.*.bad"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(dir.filePath(aside.first())), QByteArray("{second"));
    }

    void invalidUtf8IsReadAsReplacementCharacters()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        // A folder name typed in Latin-1 by hand.
        writeBytes(path, "{\"musicFolders\":[\"/home/me/M\xfasica\"],\"volume\":0.5}");
        const Json read = prefs::read(path);
        QCOMPARE(dumped(read["musicFolders"]), QStringLiteral("[\"/home/me/M\uFFFDsica\"]"));
        QCOMPARE(dumped(read["volume"]), QStringLiteral("0.5"));
        prefs::save(path, Json{{"muted", true}});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"prefs.json"});
        QCOMPARE(dumped(prefs::read(path)["muted"]), QStringLiteral("true"));
    }

    void aPipeIsNeitherWaitedForNorReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(dumped(prefs::read(path)), QStringLiteral("{}"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^prefs: cannot read"));
        prefs::save(path, Json{{"n", 1}});
        QVERIFY(QFileInfo(path).isFile() == false);
    }

    // A file with members no setting has the size of (tens of megabytes of
    // junk in the hostile case): the program keeps only the members of a
    // setting's size, and a rewrite carries the others on as they were.
    void oversizedMembersAreCarriedNotKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("kept");
        const auto listOf = [](int n) {
            QByteArrayList items;
            for (int i = 0; i < n; ++i) items.append(QByteArray::number(i));
            return "[" + items.join(',') + "]";
        };
        const auto objectOf = [](int n) {
            QByteArrayList items;
            for (int i = 0; i < n; ++i) items.append("\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i));
            return "{" + items.join(',') + "}";
        };
        QTest::newRow("a list longer than a setting")
            << R"({"lang":"de","junk":)" + listOf(5000) + R"(,"volume":0.5})" << QStringList{"lang", "volume"};
        QTest::newRow("an object with more keys than a setting")
            << R"({"junk":)" + objectOf(5000) + R"(,"lang":"de"})" << QStringList{"lang"};
        QTest::newRow("a text longer than a setting")
            << "{\"lang\":\"de\",\"junk\":\"" + QByteArray(1100 * 1024, 'x') + "\"}" << QStringList{"lang"};
        QTest::newRow("nested deeper than a setting")
            << R"({"junk":)" + QByteArray(5000, '[') + QByteArray(5000, ']') + R"(,"lang":"de"})"
            << QStringList{"lang"};
        QTest::newRow("small members, nested")
            << QByteArray(R"({"mcp":{"port":1,"x":[1,{"y":null}]},"lang":"de"})") << QStringList{"mcp", "lang"};
    }
    void oversizedMembersAreCarriedNotKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        writeBytes(path, content);
        const Json read = prefs::read(path);
        QStringList keys;
        for (auto it = read.begin(); it != read.end(); ++it) keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, kept);
        QCOMPARE(dumped(read["lang"]), QStringLiteral("\"de\""));
        if (kept.contains("mcp")) QCOMPARE(dumped(read["mcp"]), QStringLiteral(R"({"port":1,"x":[1,{"y":null}]})"));

        const prefs::Written written = prefs::write(path, Json{{"muted", true}});
        QVERIFY(written.ok);
        QCOMPARE(fileBytes(path), content.chopped(1) + R"(,"muted":true})");
        QCOMPARE(dumped(written.values), dumped(read).chopped(1) + R"(,"muted":true})");
    }

    void aChangedKeyTakesItsFirstPlaceAndLaterCopiesGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.json");
        writeBytes(path, R"({ "lang" : "de", "junk": [1, [2, {"a": 3}]], "x": 1.5e2, "lang": "en" })");
        prefs::save(path, Json{{"junk", 1}, {"lang", "fr"}});
        QCOMPARE(fileBytes(path), QByteArray(R"({"lang":"fr","junk":1,"x":1.5e2})"));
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
