// The settings file as the program uses it: read once and kept, written off
// the main loop in the order asked, and a file that cannot be read or
// written told once.
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "core/files.h"
#include "core/settings_file.h"
#include "core/settings_limits.h"
#include "core/step_probe.h"
#include "support/json_text.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// The threads that read or wrote the settings file, by step.
struct SettingsSteps {
    std::mutex mutex;
    QList<QThread*> reads;
    QList<QThread*> writes;
};

SettingsSteps& settingsSteps()
{
    static SettingsSteps steps;
    return steps;
}

void recordSettingsStep(const char* step)
{
    SettingsSteps& steps = settingsSteps();
    const std::lock_guard lock(steps.mutex);
    if (qstrcmp(step, "prefs: read") == 0) steps.reads.append(QThread::currentThread());
    if (qstrcmp(step, "prefs: write") == 0) steps.writes.append(QThread::currentThread());
}

}  // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int round_ = 0;

    QString freshPath() { return dir_.filePath(QStringLiteral("%1/prefs.json").arg(++round_)); }

private slots:
    void init()
    {
        SettingsSteps& steps = settingsSteps();
        const std::lock_guard lock(steps.mutex);
        steps.reads.clear();
        steps.writes.clear();
        probe::setStepHook(recordSettingsStep);
    }
    void cleanup() { probe::setStepHook(nullptr); }

    void readOnceAndWrittenBesideTheMainLoop()
    {
        const QString path = freshPath();
        writeBytes(path, R"({"volume":0.5,"foreign":{"a":1}})");
        SettingsFile& file = SettingsFile::at(path);
        QCOMPARE(dumped(file.values()), QStringLiteral(R"({"volume":0.5,"foreign":{"a":1}})"));

        // Every change shows at once, and reaches the file in order.
        file.save(Json{{"lang", "de"}});
        file.save(Json{{"lang", "fr"}, {"volume", 0.3}});
        QCOMPARE(dumped(file.values()), QStringLiteral(R"({"volume":0.3,"foreign":{"a":1},"lang":"fr"})"));
        QVERIFY(file.waitForWrites(20s));
        QCOMPARE(fileBytes(path), QByteArray(R"({"volume":0.3,"foreign":{"a":1},"lang":"fr"})"));
        for (int i = 0; i < 5; ++i) QCOMPARE(file.values()["lang"], Json("fr"));

        // A key another program wrote since is read at the next use.
        writeBytes(path, R"({"lang":"ja","added":true})");
        QCOMPARE(dumped(file.values()), QStringLiteral(R"({"lang":"ja","added":true})"));

        const std::lock_guard lock(settingsSteps().mutex);
        // Read twice on this thread: at the first use and after the change.
        QCOMPARE(settingsSteps().reads.count(QThread::currentThread()), 2);
        QVERIFY(!settingsSteps().writes.isEmpty());
        QVERIFY(!settingsSteps().writes.contains(QThread::currentThread()));
    }

    // Things in the settings file's place that no write may replace: the
    // changes hold for this run, and that they will not outlive it is told
    // once.
    void aFileThatCannotBeWrittenIsToldOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("larger than the program reads") << "large";
        QTest::newRow("larger than a settings file") << "over settings bound";
    }
    void aFileThatCannotBeWrittenIsToldOnce()
    {
        QFETCH(QString, kind);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QByteArray native = QFile::encodeName(path);
        if (kind == "pipe") QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        if (kind == "large") {
            // Sparse: it takes no room on the disk.
            writeBytes(path, "{}");
            QCOMPARE(::truncate(native.constData(), files::kReadLimit + 1), 0);
        }
        if (kind == "over settings bound") {
            // Parsed, it would hold up the start: a setting at each end.
            writeBytes(path,
                       R"({"lang":"ja","x":")" + QByteArray(files::kSettingsReadLimit, 'x') + R"(","muted":true})");
        }
        struct stat before {};
        QCOMPARE(::stat(native.constData(), &before), 0);

        SettingsFile& file = SettingsFile::at(path);
        QSignalSpy failed(&file, &SettingsFile::failed);
        QCOMPARE(dumped(file.values()), QStringLiteral("{}"));
        // Told at the read, before any change is made that would be lost.
        QTRY_COMPARE(failed.size(), 1);
        QTest::ignoreMessage(QtWarningMsg, qPrintable("prefs: cannot read " + path + "; settings not written"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable("prefs: cannot read " + path + "; settings not written"));
        file.save(Json{{"lang", "de"}});
        QVERIFY(file.waitForWrites(20s));
        file.save(Json{{"muted", true}});
        QVERIFY(file.waitForWrites(20s));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), path);
        QCOMPARE(dumped(file.values()), QStringLiteral(R"({"lang":"de","muted":true})"));

        struct stat after {};
        QCOMPARE(::stat(native.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
    }
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
