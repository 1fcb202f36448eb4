/*
 * Drives a Python script as a child process against folders of JSON tables and judges it by exit
 * code, error output and the files it writes. initTestCase finds the script and the program's own
 * tables. Apart from the check of those tables, the tests build a small valid set in a temporary
 * folder with writeValidTables, alter it, then call generate. Because the set starts out valid, a
 * complaint can be traced to what the test changed.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the message-table generator the way the build does and checks that it
// refuses every kind of broken table, so such a table stops the build.

namespace {

// Languages whose tables must hold every schema key. zh-Hant is left out, since it may name just a
// few and takes the rest from zh.
const QStringList fullLanguages{"de", "en", "es", "fr", "ja", "ko", "ru", "zh"};

struct Run {
    // Stays at -1 when the script could not be started or ran out of time, so it matches neither
    // the 0 nor the 1 that the tests expect.
    int exitCode = -1;
    QString errors;
};

QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject result;
    for (const auto& [key, value] : members) result.insert(key, value);
    return result;
}

// A failed QVERIFY here leaves just this helper and marks the test as failed; the caller runs on.
// The file is flushed and closed on return, so a script started later reads it whole.
void writeJson(const QString& path, const QJsonObject& value)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(value).toJson());
}

}  // namespace

class TestGenerator : public QObject {
    Q_OBJECT

    QString generator_;
    QString messages_;

    Run generate(const QString& messages, const QString& out)
    {
        QProcess process;
        process.start(QStringLiteral("python3"),
                      {generator_, QStringLiteral("--messages"), messages, QStringLiteral("--out"), out});
        // False also when python3 cannot be started. Returning destroys the QProcess, which kills
        // a script that is still running.
        if (!process.waitForFinished(60000)) return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // A small valid set of tables: a key without arguments and one with a text
    // and an integer argument.
    void writeValidTables(const QString& folder)
    {
        writeJson(folder + "/schema.json",
                  object({{"plain", QJsonObject()}, {"withArgs", object({{"name", "text"}, {"count", "integer"}})}}));
        for (const QString& language : fullLanguages) {
            writeJson(folder + "/" + language + ".json",
                      object({{"plain", "Plain " + language}, {"withArgs", "{name} has {count} (" + language + ")"}}));
        }
        writeJson(folder + "/zh-Hant.json", object({{"plain", QStringLiteral("繁體")}}));
    }

private slots:
    void initTestCase()
    {
        generator_ = QFINDTESTDATA("../../tools/l10n/gen_l10n.py");
        messages_ = QFINDTESTDATA("../../app/l10n/messages");
        // QFINDTESTDATA gives an empty string when nothing is found. A failure here skips the
        // other tests instead of letting each fail in the script.
        QVERIFY(!generator_.isEmpty());
        QVERIFY(!messages_.isEmpty());
    }

    void acceptsTheProgramsTables()
    {
        QTemporaryDir out;
        const Run run = generate(messages_, out.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(QFile::exists(out.filePath("app_localizations_accessors.inc")));
        QVERIFY(QFile::exists(out.filePath("app_localizations_zh_hant.cpp")));
    }

    void refusesBrokenTables_data()
    {
        // The file name comes without .json. The key is set to the value, or removed, in that
        // file, and the complaint need be just a part of the error output.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");  // undefined: remove the key
        QTest::addColumn<QString>("complaint");
        const QJsonValue remove(QJsonValue::Undefined);
        QTest::newRow("full table lacks a key") << "de"
                                                << "withArgs" << remove << "de.json: missing key \"withArgs\"";
        QTest::newRow("full table has an unknown key")
            << "fr"
            << "extra" << QJsonValue("x") << "fr.json: unknown key \"extra\"";
        QTest::newRow("text lacks an argument")
            << "ja"
            << "withArgs" << QJsonValue("{name} only") << "ja.json: \"withArgs\" uses arguments";
        QTest::newRow("text has an unknown argument")
            << "en"
            << "plain" << QJsonValue("Hi {who}") << "en.json: \"plain\" uses arguments";
        QTest::newRow("override of an unknown key")
            << "zh-Hant"
            << "gone" << QJsonValue("x") << "zh-Hant.json: unknown key \"gone\"";
        // The valid zh-Hant table has no withArgs, so this row adds one. It leaves out {name}: an
        // override must use the same arguments as the schema.
        QTest::newRow("override with other arguments")
            << "zh-Hant"
            << "withArgs" << QJsonValue("{count}") << "zh-Hant.json: \"withArgs\" uses arguments";
        QTest::newRow("lone closing brace") << "ko"
                                            << "plain" << QJsonValue("a } b") << "ko.json: \"plain\": lone";
        QTest::newRow("unclosed argument") << "ru"
                                           << "plain" << QJsonValue("a {b") << "ru.json: \"plain\": unclosed";
        QTest::newRow("text that is no text") << "es"
                                              << "plain" << QJsonValue(3) << "es.json: \"plain\" must be a text";
        QTest::newRow("unknown argument kind") << "schema"
                                               << "plain" << QJsonValue(object({{"n", "number"}}))
                                               << "schema.json: key \"plain\": argument \"n\" has kind \"number\"";
        QTest::newRow("key that is no C++ name")
            << "schema"
            << "Bad-Key" << QJsonValue(QJsonObject()) << "schema.json: key \"Bad-Key\": not a usable";
    }

    void refusesBrokenTables()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, complaint);
        QTemporaryDir messages;
        QTemporaryDir out;
        writeValidTables(messages.path());

        const QString path = messages.filePath(file + ".json");
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QJsonObject table = QJsonDocument::fromJson(in.readAll()).object();
        in.close();
        if (value.isUndefined()) {
            table.remove(key);
        } else {
            table.insert(key, value);
        }
        writeJson(path, table);

        const Run run = generate(messages.path(), out.path());
        // Python also exits with 1 on an uncaught exception, so the exit code alone does not show
        // a refusal; the complaint text does.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(complaint), qPrintable(run.errors));
        QVERIFY(!QFile::exists(out.filePath("app_localizations_accessors.inc")));
    }

    void refusesMissingAndUnreadableFiles()
    {
        QTemporaryDir messages;
        QTemporaryDir out;
        writeValidTables(messages.path());
        QVERIFY(QFile::remove(messages.filePath("ko.json")));
        QFile broken(messages.filePath("ru.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("{\"plain\": ");
        broken.close();

        // Two faults in one run: both must be reported, so the script may not stop at the first
        // bad file.
        const Run run = generate(messages.path(), out.path());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains("ko.json: file is missing"), qPrintable(run.errors));
        QVERIFY2(run.errors.contains("ru.json: cannot read"), qPrintable(run.errors));
    }

    void writesLiteralsAsTheyStand()
    {
        QTemporaryDir messages;
        QTemporaryDir out;
        writeValidTables(messages.path());
        // Doubled braces stand for single ones, so {{hi}} comes out as {hi} and is no argument.
        // The quote, backslash and newline must be escaped again to form a valid C++ literal.
        QJsonObject en = object({{"plain", "Say {{hi}} \"\\ \n"}, {"withArgs", "{count}{name}"}});
        writeJson(messages.filePath("en.json"), en);

        const Run run = generate(messages.path(), out.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QFile source(out.filePath("app_localizations_en.cpp"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString code = QString::fromUtf8(source.readAll());
        QVERIFY2(code.contains("return QStringLiteral(\"Say {hi} \\\"\\\\ \\n\");"), qPrintable(code));
        // Adjacent arguments are joined with no empty literal between them; the integer goes
        // through QString::number, the text as it is.
        QVERIFY2(code.contains("return QString::number(count) + name;"), qPrintable(code));

        // The traditional table overrides only what its file names.
        QFile header(out.filePath("app_localizations_zh_hant.h"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString declarations = QString::fromUtf8(header.readAll());
        QVERIFY(declarations.contains("class AppLocalizationsZhHant : public AppLocalizationsZh"));
        QVERIFY(declarations.contains("QString plain() const override;"));
        // withArgs is absent from zh-Hant.json, so the class must not declare it and inherits the
        // zh text.
        QVERIFY(!declarations.contains("withArgs"));
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
