/*
 * Checks how the play queue goes to the file at AppState::_playerPath() and comes back. The save
 * tests fill the state through internals(), call _savePlayer or _savePlayerAside and compare the
 * bytes on disk, because key order and number format count too. The restore tests write the file
 * first and then construct an AppState, since the constructor does the reading; a file written
 * later would not be seen. PlayerFileWrites is also driven directly, with the numbers that order
 * its writes.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include "state/app_state.h"
#include "state/player_file_writes.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/player_fixture.h"
#include "support/step_recorder.h"
#include "support/test_files.h"

using namespace std::chrono_literals;

namespace {

// A model track in its JSON form, `seconds` long.
QByteArray trackJson(const QString& id, int seconds)
{
    // The name is the id in upper case and the duration is in milliseconds, so trackJson("t4", 90)
    // gives name "T4" and duration 90000.
    return QStringLiteral(R"({"id":"%1","name":"%2","source":"demo","duration":%3})")
        .arg(id, id.toUpper())
        .arg(seconds * 1000)
        .toUtf8();
}

// Tracks t0 to t4 as a JSON list. The last one is shorter, 90 s against 200 s, so a position of
// 95.7 is past the end of t4 only, and a clamp against the wrong track would show.
QByteArray fiveTracks()
{
    QByteArrayList tracks;
    for (int i = 0; i < 5; ++i) tracks << trackJson(QStringLiteral("t%1").arg(i), i == 4 ? 90 : 200);
    return "[" + tracks.join(',') + "]";
}

// Options whose engine factory aborts the process. A restore that asked for an audio engine would
// thus end the whole run instead of passing unnoticed.
AppStateOptions noEngineOptions()
{
    AppStateOptions options;
    options.makeEngine = []() -> std::unique_ptr<AudioBackend> {
        qFatal("a restore must not start the engine");
        return nullptr;
    };
    return options;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// it is named after. The tests share no members: each one builds its own fixture or home.
class TestStatePlayerFile : public QObject {
    Q_OBJECT

private slots:
    void saveWritesTheKeysInOrder()
    {
        PlayerFixture p;
        // The middle entry has no track and is left out of the file, so the current entry moves
        // from index 2 in the queue to index 1 in the saved list.
        internals(*p).queue = {p.entry("a", 100), PlayerFixture::listedOnly("x"), p.entry("b", 100)};
        internals(*p).index = 2;
        // The position is cut to whole seconds, not rounded: 83.9 is saved as 83.0.
        p->setPosition(83.9);
        internals(*p).from = QStringLiteral("album:@demo/7");
        internals(*p).name = QStringLiteral("Seven");
        internals(*p).shuffle = true;
        internals(*p).repeat = false;
        internals(*p).player._savePlayer();
        const QString expected = R"({"tracks":[)" + dumped(p->queue().at(0).track->toJson()) + "," +
                                 dumped(p->queue().at(2).track->toJson()) +
                                 R"(],"index":1,"position":83.0,"from":"album:@demo/7","name":"Seven",)"
                                 R"("shuffle":true,"repeat":false})";
        QCOMPARE(QString::fromUtf8(fileBytes(AppState::_playerPath())), expected);
        // The state keeps the text it wrote. Later saves are compared with it, which is how an
        // unchanged queue is recognised.
        QCOMPARE(internals(*p).lastPlayerJson, expected);
    }

    // The timer's saves make the file's text on a worker thread. One writes
    // what a save at once writes; one that a clear of the queue overtakes
    // writes nothing, and a save asked while another runs follows it.
    void savesMadeAsideWriteTheLatestQueue()
    {
        PlayerFixture p;
        internals(*p).queue = {p.entry("a", 100), p.entry("b", 100)};
        internals(*p).index = 1;
        p->setPosition(12.5);
        internals(*p).player._savePlayer();
        const QByteArray direct = fileBytes(AppState::_playerPath());
        QVERIFY(QFile::remove(AppState::_playerPath()));
        // Without this the aside save would find its text equal to the last one and skip the
        // write, and the removed file would not come back.
        internals(*p).lastPlayerJson.clear();
        internals(*p).player._savePlayerAside();
        // playerSaving stays set until the worker's result has been dealt with, so the wait has to
        // run the event loop before the file can be compared.
        QTRY_VERIFY(!internals(*p).playerSaving);
        QCOMPARE(fileBytes(AppState::_playerPath()), direct);

        // The new position makes the text differ from the save at 12.5, so there really is
        // something to write when the clear overtakes it.
        p->setPosition(20);
        internals(*p).player._savePlayerAside();
        p->clearQueue();
        QTRY_VERIFY(!internals(*p).playerSaving);
        QVERIFY(!QFile::exists(AppState::_playerPath()));

        internals(*p).queue = {p.entry("c", 100)};
        internals(*p).player._savePlayerAside();
        // The queue changes while the save of "c" is still under way. The second request must not
        // be lost or joined to the first: the file has to end with "d".
        internals(*p).queue = {p.entry("d", 100)};
        internals(*p).player._savePlayerAside();
        QTRY_VERIFY(!internals(*p).playerSaving);
        const Json saved = json::parse(fileBytes(AppState::_playerPath()));
        QCOMPARE(saved["tracks"].size(), size_t(1));
        QCOMPARE(dumped(saved["tracks"][0]), dumped(p->queue().at(0).track->toJson()));
    }

    void aCurrentItemWithoutTrackIsSavedAsIndexZero()
    {
        PlayerFixture p;
        internals(*p).queue = {p.entry("a"), p.entry("b"), PlayerFixture::listedOnly("x")};
        // The current entry is the one without a track, so it has no place in the saved list of
        // two. The index falls back to 0 rather than pointing past the end.
        internals(*p).index = 2;
        internals(*p).player._savePlayer();
        const Json saved = json::parse(fileBytes(AppState::_playerPath()));
        QCOMPARE(saved["tracks"].size(), size_t(2));
        QCOMPARE(dumped(saved["index"]), QStringLiteral("0"));
    }

    // Two reasons to skip a write: no entry has a track, or the text equals the last one written.
    // Whether the file still exists plays no part in the second, which is why the test can delete
    // it and watch for its return.
    void nothingPlayableOrUnchangedIsNotWritten()
    {
        PlayerFixture p;
        internals(*p).queue = {PlayerFixture::listedOnly("x")};
        internals(*p).player._savePlayer();
        QVERIFY(!QFile::exists(AppState::_playerPath()));

        internals(*p).queue = {p.entry("a")};
        p->setPosition(10.2);
        internals(*p).player._savePlayer();
        QVERIFY(QFile::remove(AppState::_playerPath()));
        p->setPosition(10.7);  // the same whole second
        internals(*p).player._savePlayer();
        QVERIFY(!QFile::exists(AppState::_playerPath()));
        // 10.2 and 10.7 both give 10 and so the same text; 11.1 gives 11 and is written.
        p->setPosition(11.1);
        internals(*p).player._savePlayer();
        QVERIFY(QFile::exists(AppState::_playerPath()));
    }

    // Clearing must also forget the last written text. Otherwise the same queue, filled in again,
    // would count as unchanged and stay without a file.
    void clearQueueDeletesTheFileAndTheSameQueueIsWrittenAgain()
    {
        PlayerFixture p;
        internals(*p).queue = {p.entry("a")};
        internals(*p).player._savePlayer();
        const QByteArray first = fileBytes(AppState::_playerPath());
        p->clearQueue();
        QVERIFY(!QFile::exists(AppState::_playerPath()));
        internals(*p).player._savePlayer();  // an empty queue leaves no file
        QVERIFY(!QFile::exists(AppState::_playerPath()));

        internals(*p).queue = {p.entry("a")};
        internals(*p).player._savePlayer();
        QCOMPARE(fileBytes(AppState::_playerPath()), first);
    }

    // The first change starts the delay and later ones leave it running. If each change restarted
    // it, a playing track, whose position keeps moving, would put off its save for as long as it
    // plays.
    void positionChangesArmTheSaveWithoutPushingItBack()
    {
        AppStateOptions options;
        options.playerSaveDelay = 300ms;
        PlayerFixture p(options);
        internals(*p).queue = {p.entry("a")};
        p->setPosition(5);
        QVERIFY(internals(*p).playerSaveTimer.isActive());
        QThread::msleep(100);  // without the event loop: the save cannot run in between
        // About 200 of the 300 ms are left here. A restarted timer would show about 300 again and
        // fail the comparison below.
        const int left = internals(*p).playerSaveTimer.remainingTime();
        p->setPosition(6);
        QVERIFY(internals(*p).playerSaveTimer.remainingTime() <= left);
        QTRY_VERIFY(QFile::exists(AppState::_playerPath()));
        // The save reads the state when the timer fires, so it holds 6, not the 5 that started the
        // delay.
        QCOMPARE(dumped(json::parse(fileBytes(AppState::_playerPath()))["position"]), QStringLiteral("6.0"));
    }

    void disposeWritesAtOnce()
    {
        auto p = std::make_unique<PlayerFixture>();
        internals(**p).queue = {p->entry("a")};
        // With a save pending, dispose has two things to do: stop the timer and write the file
        // itself, without waiting for the delay.
        internals(**p).playerSaveTimer.start();
        (*p)->dispose();
        QVERIFY(!internals(**p).playerSaveTimer.isActive());
        QVERIFY(QFile::exists(AppState::_playerPath()));
    }

    void restoreRoundTrip()
    {
        PlayerFixture p;
        p->playList(p.entries({"a", "b", "c"}), "playlist:demo/9", "Nine", std::nullopt, 1);
        // Repeat is on by default, as the rows for missing flags below show too. Toggling it to
        // off proves that the value comes from the file.
        p->toggleRepeat();
        p->setPosition(42.5);
        p->dispose();  // writes the file

        // A second state reads the file in its constructor. Position 42.5 comes back as 42.0,
        // because the save dropped the fraction.
        AppState app(noEngineOptions());
        QCOMPARE(app.queue().size(), 3);
        QCOMPARE(app.queue().at(1).track->id, QStringLiteral("b"));
        QCOMPARE(app.queue().at(1).name, QStringLiteral("B"));
        QCOMPARE(app.index(), 1);
        QCOMPARE(app.position(), 42.0);
        QCOMPARE(app.from(), QStringLiteral("playlist:demo/9"));
        QCOMPARE(app.name(), QStringLiteral("Nine"));
        QVERIFY(!app.repeat());
        QVERIFY(!app.playing());
        QVERIFY(!internals(app).syncKey);
        QVERIFY(!internals(app).playerSaveTimer.isActive());  // restoring is no change to save
        app.dispose();
    }

    // Each row gives the members after "tracks" and the values expected from them. Index 7 becomes
    // 4, the last of five, and 95.7 becomes 90.0, the length of that track. Index 2.9 is cut to 2,
    // while position 12.5 keeps its fraction: only saving drops it. Flags that are not booleans
    // count as missing, which means shuffle off and repeat on.
    void restoreClampsAndReadsFlagsLeniently_data()
    {
        QTest::addColumn<QByteArray>("rest");  // members after "tracks" (five tracks, the last 90 s)
        QTest::addColumn<qint64>("index");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("index and position past the end")
            << QByteArray(R"("index":7,"position":95.7)") << qint64(4) << 90.0 << false << true;
        QTest::newRow("fractional index")
            << QByteArray(R"("index":2.9,"position":12.5)") << qint64(2) << 12.5 << false << true;
        QTest::newRow("negative") << QByteArray(R"("index":-3,"position":-4)") << qint64(0) << 0.0 << false << true;
        QTest::newRow("missing") << QByteArray(R"("from":"library")") << qint64(0) << 0.0 << false << true;
        QTest::newRow("flags") << QByteArray(R"("shuffle":true,"repeat":false)") << qint64(0) << 0.0 << true << false;
        QTest::newRow("flags that are not flags")
            << QByteArray(R"("shuffle":"yes","repeat":0)") << qint64(0) << 0.0 << false << true;
    }
    void restoreClampsAndReadsFlagsLeniently()
    {
        QFETCH(QByteArray, rest);
        TempHome home;
        writeBytes(AppState::_playerPath(), R"({"tracks":)" + fiveTracks() + "," + rest + "}");
        AppState app(noEngineOptions());
        QCOMPARE(app.queue().size(), 5);
        QTEST(app.index(), "index");
        QTEST(app.position(), "position");
        QTEST(app.shuffle(), "shuffle");
        QTEST(app.repeat(), "repeat");
        // Holds for the row with shuffle on as well: the flag is restored, but there is no earlier
        // order to go back to.
        QVERIFY(!app.unshuffledOrder());
        app.dispose();
    }

    // A length of -5 s would be an upper limit below zero. The position must come out as 0.0, not
    // as -5.0.
    void aNegativeDurationRestoresPositionZero()
    {
        TempHome home;
        writeBytes(AppState::_playerPath(),
                   R"({"tracks":[{"id":"a","source":"demo","duration":-5000}],"position":42.0})");
        AppState app(noEngineOptions());
        QCOMPARE(app.queue().size(), 1);
        QCOMPARE(app.position(), 0.0);
        app.dispose();
    }

    void aPipeAtThePlayerFileDoesNotBlockTheStart()
    {
        TempHome home;
        // mkfifo does not create parent folders, so the one for the player file has to exist
        // first.
        QDir().mkpath(QFileInfo(AppState::_playerPath()).path());
        // Opening a pipe for reading waits until somebody opens it for writing. Nobody does here,
        // so a restore that simply opened the path would hang in the constructor below.
        QCOMPARE(::mkfifo(QFile::encodeName(AppState::_playerPath()).constData(), 0600), 0);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^player: .*not a regular file"));
        AppState app(noEngineOptions());
        QVERIFY(app.queue().isEmpty());
        app.dispose();
    }

    void restoreSkipsWhatIsNotATrack()
    {
        TempHome home;
        writeBytes(AppState::_playerPath(),
                   R"({"tracks":[1,"x",)" + trackJson("a", 10) + R"(,null],"index":1,"name":"N"})");
        // Only "a" is left of four list members. The saved index 1 then lies past the end and is
        // clamped to 0.
        AppState app(noEngineOptions());
        QCOMPARE(app.queue().size(), 1);
        QCOMPARE(app.index(), 0);
        QCOMPARE(app.name(), QStringLiteral("N"));
        app.dispose();
    }

    // "logged" tells damage from mere emptiness: a file without usable tracks is passed over
    // silently, while a wrong type or broken JSON gives a debug line. In the silent rows "from" is
    // not taken over either, although it is valid.
    void restoreFailures_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("queued");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no tracks") << QByteArray(R"({"tracks":[],"from":"library","name":"x"})") << 0 << "" << false;
        QTest::newRow("no objects") << QByteArray(R"({"tracks":[1,2],"from":"library"})") << 0 << "" << false;
        QTest::newRow("tracks missing") << QByteArray(R"({"from":"library"})") << 0 << "" << false;
        QTest::newRow("tracks not a list") << QByteArray(R"({"tracks":{"a":1}})") << 0 << "" << true;
        QTest::newRow("not an object") << QByteArray("[1,2]") << 0 << "" << true;
        QTest::newRow("invalid JSON") << QByteArray(R"({"tracks":[)") << 0 << "" << true;
        // The values read before the bad one stay.
        QTest::newRow("from not a text") << QByteArray(R"({"tracks":[)" + trackJson("a", 10) +
                                                       R"(],"from":3,"shuffle":true})")
                                         << 1 << "" << true;
        // The index is read before "from", so the valid "library" after the bad value is not
        // reached and stays empty, while the track already read remains queued.
        QTest::newRow("index not a number")
            << QByteArray(R"({"tracks":[)" + trackJson("a", 10) + R"(],"index":"1","from":"library"})") << 1 << ""
            << true;
        // Would overflow the stack at every start.
        QTest::newRow("deeply nested unknown member")
            << QByteArray(R"({"tracks":[)" + trackJson("a", 10) + R"(],"deep":)" + QByteArray(100'000, '[') +
                          QByteArray(100'000, ']') + "}")
            << 0 << "" << true;
    }
    void restoreFailures()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, logged);
        TempHome home;
        writeBytes(AppState::_playerPath(), file);
        // An expected message that does not appear fails the test, so this line also proves that
        // the failure is logged.
        if (logged) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^player: "));
        AppState app(noEngineOptions());
        QTEST(int(app.queue().size()), "queued");
        QTEST(app.from(), "from");
        QCOMPARE(app.name(), QString());
        QVERIFY(!app.shuffle());
        QVERIFY(!app.playing());
        app.dispose();
    }

    // The saves made while a track plays flush the file to the disk, which a
    // busy one can make long: they write on a pool thread.
    void aSaveMadeAsideWritesOffTheMainThread()
    {
        PlayerFixture p;
        internals(*p).queue = {p.entry("a", 100)};
        // Must exist before the save starts, or the write step would be missed.
        StepRecorder recorder;
        internals(*p).player._savePlayerAside();
        QTRY_VERIFY(!internals(*p).playerSaving);
        recorder.stop();
        QList<QByteArray> onMainThread;
        QCOMPARE(recorder.counts(&onMainThread).value("player file: write"), 1);
        // The count above proves that one write happened; the empty list proves that it did not
        // happen on the main thread.
        QVERIFY(onMainThread.isEmpty());
        QCOMPARE(json::parse(fileBytes(AppState::_playerPath()))["tracks"].size(), size_t(1));
    }

    // A write that reaches the file after a later save's write or a clear
    // (it waited for a thread) is dropped.
    void aLateWriteNeverLandsOverALaterSave_data()
    {
        QTest::addColumn<QString>("later");
        QTest::newRow("a later write") << QStringLiteral("write");
        QTest::newRow("a clear") << QStringLiteral("remove");
    }

    // The number orders the writes, whatever time they arrive. After number 3 has written or
    // removed the file, the late number 2 is dropped.
    void aLateWriteNeverLandsOverALaterSave()
    {
        QFETCH(QString, later);
        PlayerFixture p;
        const QString path = AppState::_playerPath();
        PlayerFileWrites writes;
        writes.write(1, path, QStringLiteral("first"));
        if (later == "write")
            writes.write(3, path, QStringLiteral("third"));
        else
            writes.remove(3, path);
        writes.write(2, path, QStringLiteral("second"));
        QCOMPARE(fileBytes(path), later == "write" ? QByteArray("third") : QByteArray());
        // An empty result from fileBytes could also mean an empty file, so the clear is checked by
        // existence too.
        QCOMPARE(QFile::exists(path), later == "write");
        // Only lower numbers count as late. The same number 3 may write again, even after a
        // remove.
        writes.write(3, path, QStringLiteral("again"));
        QCOMPARE(fileBytes(path), QByteArray("again"));
    }

    void aFailedWriteIsLoggedAndNotRetriedForTheSameContent()
    {
        PlayerFixture p;
        QDir().mkpath(AppState::_playerPath());  // a folder where the file should be
        internals(*p).queue = {p.entry("a")};
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^player: "));
        internals(*p).player._savePlayer();
        // The text is remembered although the write failed. That is what keeps the next save of
        // the same content from trying, and logging, again.
        QVERIFY(!internals(*p).lastPlayerJson.isEmpty());
        internals(*p).player._savePlayer();  // no second log line
        // rmdir succeeds only on an empty folder, so the failed write left nothing behind in it.
        QVERIFY(QDir().rmdir(AppState::_playerPath()));
    }
};

QTEST_MAIN(TestStatePlayerFile)
#include "tst_player_file.moc"
