#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "core/errors.h"
#include "core/file_names.h"
#include "music/local/library_paths.h"
#include "music/mpv_client_api.h"
#include "music/mpv_player.h"
#include "music/player.h"
#include "music/player_error.h"
#include "support/http_test_server.h"
#include "support/tagged_audio.h"
#include "support/task_outcome.h"
#include "support/test_files.h"
#include "support/wav_file.h"

using namespace std::chrono_literals;
using Duration = AudioBackend::Duration;

namespace {

using Outcome = TaskOutcome;

std::shared_ptr<Outcome> start(QCoro::Task<void>&& task) { return startWatched(std::move(task)); }

// How long a test waits for an event before it gives up. Generous, so that a
// busy machine cannot fail a test; a passing test waits only as long as the
// event takes.
constexpr int kEventTimeoutMs = 20000;

bool settles(const std::shared_ptr<Outcome>& outcome, int timeoutMs = kEventTimeoutMs)
{
    return QTest::qWaitFor([&] { return outcome->done; }, timeoutMs);
}

// What an engine reported through its callbacks.
struct Reports {
    int loads = 0;
    QList<Duration> ticks;
    int completions = 0;
    QStringList errors;

    void listenTo(AudioBackend& engine)
    {
        engine.onLoaded = [this] { ++loads; };
        engine.onPosition = [this](Duration position) { ticks << position; };
        engine.onComplete = [this] { ++completions; };
        engine.onError = [this](const QString& message) { errors << message; };
    }
};

// The error lines libmpv logged.
struct LibmpvErrors {
    QStringList lines;
    void listenTo(const AudioEngine& engine)
    {
        QObject::connect(engine.player(), &MpvPlayer::logMessage,
                         [this](const QByteArray& prefix, const QByteArray& level, const QString& text) {
                             if (level == "error")
                                 lines << QString::fromUtf8(prefix) + QStringLiteral(": ") + text.trimmed();
                         });
    }
};

AudioStream streamOf(const QString& url, QMap<QString, QString> headers = {})
{
    AudioStream stream;
    stream.url = url;
    stream.headers = std::move(headers);
    return stream;
}

bool near(Duration actual, Duration expected, Duration tolerance = 5ms)
{
    return std::chrono::abs(actual - expected) <= tolerance;
}

bool allNear(const QList<Duration>& positions, Duration expected)
{
    return std::all_of(positions.cbegin(), positions.cend(),
                       [&](Duration position) { return near(position, expected); });
}

bool risesStrictly(const QList<Duration>& positions)
{
    return std::adjacent_find(positions.cbegin(), positions.cend(), std::greater_equal<>()) == positions.cend();
}

AudioEngineOptions withProxy(const QString& proxy)
{
    AudioEngineOptions options;
    options.httpProxy = proxy;
    return options;
}

QStringList skippedOptions;

void recordSkippedOption(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("player: option"))) skippedOptions << message.section(QLatin1Char(' '), 2, 2);
}

double propertySeconds(const AudioEngine& engine, const char* name)
{
    return engine.player()->propertyString(name).toDouble();
}

QCoro::Task<void> startEngine(std::shared_ptr<std::unique_ptr<AudioEngine>> into)
{
    QCoro::Task<std::unique_ptr<AudioEngine>> started = AudioEngine::start({});
    *into = co_await std::move(started);
}

QString describe(const QList<Duration>& positions)
{
    QStringList texts;
    for (Duration position : positions) texts << QString::number(position.count());
    return QStringLiteral("positions in µs: ") + texts.join(QLatin1Char(' '));
}

// libmpv's events in the order a loaded machine can give them: the reply that
// lifts the pause of a file opened to play is handled only once the file has
// played to its end, and the file's first restart is told after that reply.
namespace late_first_restart {

const MpvClientApi* libmpv = nullptr;
bool fileLoaded = false;
bool pauseLiftAnswered = false;
bool restartHeld = false;
bool endToldByLibmpv = false;
mpv_event heldRestart{};

void waitUntilAtTheEnd(mpv_handle* handle)
{
    QDeadlineTimer deadline(kEventTimeoutMs);
    while (!deadline.hasExpired()) {
        char* value = libmpv->getPropertyString(handle, "eof-reached");
        const bool atEnd = value && qstrcmp(value, "yes") == 0;
        libmpv->free(value);
        if (atEnd) return;
        QThread::msleep(10);
    }
}

mpv_event* waitEvent(mpv_handle* handle, double timeout)
{
    if (restartHeld && pauseLiftAnswered) {
        restartHeld = false;
        heldRestart.event_id = MPV_EVENT_PLAYBACK_RESTART;
        return &heldRestart;
    }
    mpv_event* event = libmpv->waitEvent(handle, timeout);
    switch (event->event_id) {
        case MPV_EVENT_FILE_LOADED: fileLoaded = true; break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (fileLoaded && !pauseLiftAnswered) {
                restartHeld = true;
                return waitEvent(handle, timeout);
            }
            break;
        case MPV_EVENT_SET_PROPERTY_REPLY:
            if (fileLoaded && !pauseLiftAnswered) {
                pauseLiftAnswered = true;
                waitUntilAtTheEnd(handle);
            }
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            if (qstrcmp(property->name, "eof-reached") == 0 && property->format == MPV_FORMAT_FLAG &&
                *static_cast<const int*>(property->data) != 0)
                endToldByLibmpv = true;
            break;
        }
        default: break;
    }
    return event;
}

}  // namespace late_first_restart

}  // namespace

// Waits for a task of the engine and fails the test with its error.
#define AWAIT_OK(task)                                                    \
    do {                                                                  \
        const auto outcome_ = start(task);                                \
        QVERIFY2(settles(outcome_), "the call did not complete");         \
        QVERIFY2(outcome_->error.isEmpty(), qPrintable(outcome_->error)); \
    } while (false)

class TestPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString shortWav_;    // 300 ms
    QString longWav_;     // 1 s
    QString playingWav_;  // 10 s: still playing however slowly a test gets to its next step
    QString playingMp3_;  // 10 s

private slots:
    void initTestCase()
    {
        MpvPlayer::prepareProcess();
        qputenv("MELVANTO_AUDIO_OUTPUT", "null");
        // libavformat would route the loopback test servers through a proxy
        // of the developer's environment.
        qunsetenv("http_proxy");
        QVERIFY(dir_.isValid());
        shortWav_ = dir_.filePath(QStringLiteral("short.wav"));
        longWav_ = dir_.filePath(QStringLiteral("long.wav"));
        playingWav_ = dir_.filePath(QStringLiteral("playing.wav"));
        QVERIFY(writeWav(shortWav_, 300));
        QVERIFY(writeWav(longWav_, 1000));
        QVERIFY(writeWav(playingWav_, 10000));
        playingMp3_ = dir_.filePath(QStringLiteral("playing.mp3"));
        QVERIFY(fixture::writeFile(playingMp3_, fixture::silentMp3(10000)));
    }

    void libmpvThatCannotBeLoadedIsAPlayerError_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "libmpv-not-installed.so.9"
                                 << "libmpv-not-installed.so.9";
        QTest::newRow("another library") << "libc.so.6"
                                         << "lacks mpv_create, mpv_initialize";
    }

    void libmpvThatCannotBeLoadedIsAPlayerError()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, says);
        try {
            loadMpvClientApi(fileName);
            QFAIL("loaded");
        } catch (const PlayerError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("libmpv is not available: ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(says), qPrintable(error.message()));
        }
        // The program's own libmpv loads, with every function.
        const MpvClientApi& api = mpvClientApi();
        QVERIFY(api.create && api.getPropertyString);
    }

    void volumeCurve_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("percent");
        QTest::newRow("full") << 1.0 << 100.0;
        QTest::newRow("0.9") << 0.9 << 85.77;
        QTest::newRow("default level") << 0.72 << 65.06;
        QTest::newRow("half") << 0.5 << 46.42;
        QTest::newRow("0.2") << 0.2 << 29.29;
        QTest::newRow("knee") << 0.1 << 25.12;
        QTest::newRow("below knee") << 0.05 << 19.94;
        QTest::newRow("0.01") << 0.01 << 11.66;
        QTest::newRow("silent") << 0.0 << 0.0;
        QTest::newRow("below range") << -0.5 << 0.0;
        QTest::newRow("above range") << 2.0 << 100.0;
    }

    void volumeCurve()
    {
        QFETCH(double, level);
        QFETCH(double, percent);
        const double actual = AudioEngine::mpvVolume(level);
        QVERIFY2(qAbs(actual - percent) < 0.006, qPrintable(QString::number(actual)));
    }

    void volumeCurveIsContinuousAtTheKnee()
    {
        QVERIFY(qAbs(AudioEngine::mpvVolume(0.1 - 1e-9) - AudioEngine::mpvVolume(0.1)) < 1e-6);
        QCOMPARE(AudioEngine::mpvVolume(1.0), 100.0);
    }

    void playbackErrorsFromLog_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");  // null: not an error
        QTest::newRow("stream") << QByteArray("stream") << QByteArray("error")
                                << QStringLiteral("Failed to open http://h/a.\n")
                                << QStringLiteral("Failed to open http://h/a.");
        QTest::newRow("cplayer") << QByteArray("cplayer") << QByteArray("error") << QStringLiteral(" x ")
                                 << QStringLiteral("x");
        QTest::newRow("file") << QByteArray("file") << QByteArray("error") << QStringLiteral("f")
                              << QStringLiteral("f");
        QTest::newRow("audio decoder") << QByteArray("ad") << QByteArray("error") << QStringLiteral("a")
                                       << QStringLiteral("a");
        QTest::newRow("video decoder") << QByteArray("vd") << QByteArray("error") << QStringLiteral("v")
                                       << QStringLiteral("v");
        QTest::newRow("ffmpeg connection")
            << QByteArray("ffmpeg") << QByteArray("error") << QStringLiteral("tcp: Connection refused\n")
            << QStringLiteral("tcp: Connection refused");
        QTest::newRow("ffmpeg other") << QByteArray("ffmpeg") << QByteArray("error")
                                      << QStringLiteral("http: HTTP error 404") << QString();
        QTest::newRow("other module") << QByteArray("lavf") << QByteArray("error")
                                      << QStringLiteral("Failed to create file cache.") << QString();
        QTest::newRow("warning") << QByteArray("stream") << QByteArray("warn") << QStringLiteral("w") << QString();
    }

    void playbackErrorsFromLog()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, level);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const std::optional<QString> actual = AudioEngine::playbackError(prefix, level, text);
        QCOMPARE(actual.has_value(), !error.isNull());
        if (actual) QCOMPARE(*actual, error);
    }

    void libmpvTakesEverySetting()
    {
        skippedOptions.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordSkippedOption);
        {
            AudioEngine engine;
        }
        qInstallMessageHandler(previous);
        // libmpv 0.35 has no subtitle fallback option; every other name must be known.
        skippedOptions.removeAll(QStringLiteral("subs-fallback"));
        QCOMPARE(skippedOptions, QStringList());
    }

    void anEngineStartedOnAThreadOfItsOwnPlays()
    {
        // libmpv starts elsewhere: the start returns to this thread's loop
        // before the engine exists, and the engine it completes with plays.
        const auto held = std::make_shared<std::unique_ptr<AudioEngine>>();
        const auto outcome = start(startEngine(held));
        QVERIFY(!outcome->done);
        QVERIFY2(settles(outcome), "the engine did not start");
        QVERIFY2(outcome->error.isEmpty(), qPrintable(outcome->error));
        const std::unique_ptr<AudioEngine> engine = std::move(*held);
        QVERIFY(engine);
        QVERIFY(engine->player()->thread() == QThread::currentThread());

        Reports reports;
        reports.listenTo(*engine);
        AWAIT_OK(engine->open(streamOf(shortWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        QVERIFY(reports.errors.isEmpty());
    }

    void libmpvRunsNoScriptOfItsOwn()
    {
        AudioEngine engine;
        AWAIT_OK(engine.open(streamOf(longWav_), false, std::nullopt));
        // libmpv has started every script it loads, each on a thread of its
        // own, by the time its handle is ready.
        QStringList scripts;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
            if (name.contains(QLatin1String("lua"))) scripts << name;
        }
        QCOMPARE(scripts, QStringList());
    }

    void openedPausedStaysSilentUntilPlay()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), false, std::nullopt));
        QCOMPARE(engine.player()->propertyString("pause"), QStringLiteral("yes"));

        // A playing file of this length ticks many times in this while.
        QTest::qWait(300);
        QCOMPARE(reports.ticks.size(), 0);
        QCOMPARE(reports.completions, 0);
        QCOMPARE(propertySeconds(engine, "time-pos"), 0.0);

        AWAIT_OK(engine.play());
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        QVERIFY(!reports.ticks.isEmpty());
        QVERIFY(reports.errors.isEmpty());
    }

    void playTicksForwardThenCompletesOnce()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);

        // The null output drops what it still buffers at the end, so the last
        // position may lie a little before the end of the file.
        QTRY_VERIFY2_WITH_TIMEOUT(!reports.ticks.isEmpty() && reports.ticks.last() >= 500ms,
                                  qPrintable(describe(reports.ticks)), kEventTimeoutMs);
        QVERIFY2(reports.ticks.size() >= 3, qPrintable(describe(reports.ticks)));
        QVERIFY2(risesStrictly(reports.ticks), qPrintable(describe(reports.ticks)));
        QVERIFY2(reports.ticks.last() <= 1000ms, qPrintable(describe(reports.ticks)));

        // Nothing is reported about the finished file any more.
        const qsizetype atCompletion = reports.ticks.size();
        QTest::qWait(200);
        QCOMPARE(reports.ticks.size(), atCompletion);
        QCOMPARE(reports.completions, 1);
        QVERIFY(reports.errors.isEmpty());
    }

    void anEndToldBeforeTheFirstRestartIsToldOnce()
    {
        // The pause is lifted as the file loads; the reply comes in once the
        // short file has ended, so the player reads the end for itself, and
        // libmpv's own news of it follows the file's first restart.
        static MpvClientApi reordered = mpvClientApi();
        reordered.waitEvent = &late_first_restart::waitEvent;
        late_first_restart::libmpv = &mpvClientApi();
        MpvPlayer::Setup setup;
        setup.creationOptions = {{"vid", "no"}, {"ao", "null"}};
        setup.options = {{"idle", "yes"}, {"pause", "yes"}, {"keep-open", "yes"}, {"keep-open-pause", "no"}};
        MpvPlayer player(MpvPlayer::start(setup), reordered);
        QList<bool> ends;
        connect(&player, &MpvPlayer::eofReachedChanged, this, [&](bool reached) { ends << reached; });

        AWAIT_OK(player.load(shortWav_, {}, false));
        QTRY_VERIFY_WITH_TIMEOUT(late_first_restart::endToldByLibmpv, kEventTimeoutMs);
        QVERIFY(late_first_restart::pauseLiftAnswered && !late_first_restart::restartHeld);
        QCOMPARE(ends, QList<bool>{true});
        player.dispose();
    }

    void playAfterTheEndRestartsTheTrack()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!reports.ticks.isEmpty() && reports.ticks.last() >= 500ms, kEventTimeoutMs);

        // Paused again at once, so the position shows where playing went on
        // from, however slowly it is reported. libmpv runs the calls in order.
        const qsizetype atTheEnd = reports.ticks.size();
        const auto played = start(engine.play());
        const auto paused = start(engine.pause());
        QVERIFY(settles(played) && settles(paused));
        QVERIFY2(played->error.isEmpty() && paused->error.isEmpty(), qPrintable(played->error + paused->error));
        // The first position after the end is the rewind's, near the start;
        // a loaded machine may play on a little before the pause lands, but
        // never from the end.
        QTRY_VERIFY2_WITH_TIMEOUT(reports.ticks.size() > atTheEnd, qPrintable(describe(reports.ticks)),
                                  kEventTimeoutMs);
        QVERIFY2(reports.ticks.at(atTheEnd) < 500ms, qPrintable(describe(reports.ticks)));
        QVERIFY(propertySeconds(engine, "time-pos") < 0.9);
        QCOMPARE(reports.completions, 1);

        // From there it plays through to the end and completes again.
        const qsizetype resumed = reports.ticks.size();
        AWAIT_OK(engine.play());
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 2, kEventTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(reports.ticks.last() >= 500ms, qPrintable(describe(reports.ticks)), kEventTimeoutMs);
        QVERIFY2(risesStrictly(reports.ticks.mid(resumed)), qPrintable(describe(reports.ticks)));
        QVERIFY(reports.errors.isEmpty());
    }

    void startOffsetAppliesToItsFileOnly()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), false, Duration(600ms)));
        // libmpv may first report the offset itself and then the start of the
        // audio frame that holds it (0.599977 s); a slow reader sees only the
        // latter. Either way the file never shows a position away from 600 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!reports.ticks.isEmpty(), kEventTimeoutMs);
        QVERIFY2(allNear(reports.ticks, 600ms), qPrintable(describe(reports.ticks)));
        QVERIFY(qAbs(propertySeconds(engine, "time-pos") - 0.6) < 0.005);

        reports.ticks.clear();
        AWAIT_OK(engine.open(streamOf(longWav_), false, std::nullopt));
        QCOMPARE(propertySeconds(engine, "time-pos"), 0.0);
        QCOMPARE(engine.player()->propertyString("start"), QStringLiteral("none"));
        // An offset carried over would show up as a position report by now.
        QTest::qWait(100);
        QVERIFY2(reports.ticks.isEmpty(), qPrintable(describe(reports.ticks)));
        QCOMPARE(propertySeconds(engine, "time-pos"), 0.0);
    }

    void seekWhilePausedMovesThePosition()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), false, std::nullopt));
        AWAIT_OK(engine.seek(Duration(500ms)));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.ticks.isEmpty(), kEventTimeoutMs);
        // Paused: straight to the new position (or the start of its audio frame), nothing in between.
        QVERIFY2(allNear(reports.ticks, 500ms), qPrintable(describe(reports.ticks)));
        QVERIFY(qAbs(propertySeconds(engine, "time-pos") - 0.5) < 0.005);
        QCOMPARE(reports.completions, 0);
    }

    void seeksInAnMp3LandWhereAsked_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }

    void seeksInAnMp3LandWhereAsked()
    {
        QFETCH(bool, playing);
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(playingMp3_), playing, std::nullopt));
        // Back and forth, none of them on a frame's start (frames are 26.1 ms).
        for (const Duration asked : {Duration(4'510ms), Duration(1'234ms), Duration(7'777ms), Duration(2'003ms)}) {
            reports.ticks.clear();
            QElapsedTimer since;
            since.start();
            AWAIT_OK(engine.seek(asked));
            // The asked position is told at once.
            QVERIFY2(!reports.ticks.isEmpty() && reports.ticks.first() == asked, qPrintable(describe(reports.ticks)));
            // Where libmpv stands once the seek has landed: exactly there while
            // paused; playing, no earlier and no later than the time gone by.
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(propertySeconds(engine, "time-pos") * 1e6 - double(asked.count())) < 1e6,
                                     kEventTimeoutMs);
            const Duration landed(std::llround(propertySeconds(engine, "time-pos") * 1e6));
            const Duration late = playing ? Duration(since.elapsed() * 1000) : Duration(0);
            QVERIFY2(landed >= asked - 20ms && landed <= asked + late + 20ms,
                     qPrintable(QStringLiteral("asked %1 µs, landed %2 µs").arg(asked.count()).arg(landed.count())));
            // No report after the seek goes back before the asked position.
            for (const Duration tick : std::as_const(reports.ticks))
                QVERIFY2(tick >= asked - 20ms, qPrintable(describe(reports.ticks)));
        }
        QVERIFY(reports.errors.isEmpty());
    }

    void theNextTrackFollowsTheLastSoundOfTheTrackBefore()
    {
        // libmpv tells the end of a track once it has decoded the last of
        // it, while the output still holds some tenths of a second to be
        // heard. The next track, opened at once as the queue does, is queued
        // behind the first one in libmpv's playlist, which then moves on as
        // at the end of any file, rather than replacing it.
        const QString first = dir_.filePath(QStringLiteral("two-seconds.mp3"));
        QVERIFY(fixture::writeFile(first, fixture::silentMp3(2000)));
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(first), false, std::nullopt));

        std::shared_ptr<Outcome> stopped;
        std::shared_ptr<Outcome> next;
        QStringList playlistThen;
        engine.onComplete = [&] {
            ++reports.completions;
            if (reports.completions > 1) return;
            stopped = start(engine.stop());
            next = start(engine.open(streamOf(playingMp3_), true, std::nullopt));
            // The entry libmpv leaves is cleared only once the next one has
            // loaded, which this thread is told of after it has returned: until
            // then libmpv's playlist shows whether the next track was queued.
            QDeadlineTimer deadline(5000);
            while (engine.player()->propertyString("playlist-count") != QStringLiteral("2") && !deadline.hasExpired())
                QThread::msleep(1);
            for (const char* entry : {"playlist/0/filename", "playlist/1/filename"})
                playlistThen << engine.player()->propertyString(entry);
        };
        AWAIT_OK(engine.play());
        QTRY_VERIFY_WITH_TIMEOUT(next, kEventTimeoutMs);
        QCOMPARE(playlistThen, (QStringList{first, playingMp3_}));
        QVERIFY(settles(next) && next->error.isEmpty() && stopped->error.isEmpty());
        QCOMPARE(engine.player()->propertyString("path"), playingMp3_);
        QTRY_COMPARE_WITH_TIMEOUT(engine.player()->propertyString("playlist-count"), QStringLiteral("1"),
                                  kEventTimeoutMs);
        QVERIFY(reports.errors.isEmpty());
    }

    void aTrackStoppedAtItsEndIsUnloadedOnceItHasSoundedOut()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        engine.onComplete = [&] {
            ++reports.completions;
            start(engine.stop());
        };
        AWAIT_OK(engine.open(streamOf(shortWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(engine.player()->propertyString("path"), QString(), kEventTimeoutMs);
        QCOMPARE(engine.player()->propertyString("idle-active"), QStringLiteral("yes"));
    }

    void aPauseAtTheEndHoldsForASeek()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        engine.onComplete = [&] {
            ++reports.completions;
            start(engine.pause());
        };
        AWAIT_OK(engine.open(streamOf(longWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        reports.ticks.clear();
        AWAIT_OK(engine.seek(Duration(400ms)));
        QCOMPARE(engine.player()->propertyString("pause"), QStringLiteral("yes"));
        // Paused there: a playing file would have moved on in this while.
        QTest::qWait(300);
        QVERIFY2(allNear(reports.ticks, 400ms), qPrintable(describe(reports.ticks)));
        QCOMPARE(engine.player()->propertyString("pause"), QStringLiteral("yes"));
        QCOMPARE(reports.completions, 1);
    }

    void aTrackPausedAsItOpensNearItsEndEndsOncePlayed()
    {
        // Opened playing a few hundredths of a second before its end and
        // paused before it has loaded (play, pause, play in quick clicks on a
        // restored track), libmpv takes in the rest and stands at the end
        // while paused. It tells that end neither then nor when playing goes
        // on; the track must still end once played.
        const QString path = dir_.filePath(QStringLiteral("near-end.mp3"));
        const QByteArray bytes = fixture::silentMp3(900);
        QVERIFY(fixture::writeFile(path, bytes));
        // 417-byte frames of 1152 samples at 44.1 kHz.
        const Duration length(qint64(bytes.size() / 417) * 1152 * 1'000'000 / 44100);
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        const auto opened = start(engine.open(streamOf(path), true, length - 37ms));
        const auto paused = start(engine.pause());
        QVERIFY(settles(opened) && settles(paused));
        QVERIFY2(opened->error.isEmpty() && paused->error.isEmpty(), qPrintable(opened->error + paused->error));
        QTRY_COMPARE_WITH_TIMEOUT(engine.player()->propertyString("eof-reached"), QStringLiteral("yes"),
                                  kEventTimeoutMs);
        QCOMPARE(engine.player()->propertyString("pause"), QStringLiteral("yes"));

        AWAIT_OK(engine.play());
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);

        // Paused at that end and played again, it starts over and ends again.
        AWAIT_OK(engine.pause());
        AWAIT_OK(engine.play());
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 2, kEventTimeoutMs);
        QVERIFY(reports.errors.isEmpty());
    }

    void aSeekTellsNoPositionBeforeTheOneAsked_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused, then played") << false;
        QTest::newRow("playing") << true;
    }

    void aSeekTellsNoPositionBeforeTheOneAsked()
    {
        // After a paused seek libmpv tells the position less what it has
        // buffered; a lyric line tapped would light the line before it.
        QFETCH(bool, playing);
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(playingMp3_), playing, std::nullopt));
        for (const Duration asked : {Duration(6'000ms), Duration(2'500ms), Duration(4'000ms)}) {
            reports.ticks.clear();
            AWAIT_OK(engine.seek(asked));
            if (!playing) {
                // Whatever libmpv tells of the paused seek comes before the
                // positions of playing on from there.
                QTRY_VERIFY_WITH_TIMEOUT(propertySeconds(engine, "time-pos") > 0, kEventTimeoutMs);
                QTest::qWait(300);
                AWAIT_OK(engine.play());
            }
            QTRY_VERIFY2_WITH_TIMEOUT(reports.ticks.last() > asked + 300ms, qPrintable(describe(reports.ticks)),
                                      kEventTimeoutMs);
            QCOMPARE(reports.ticks.first(), asked);
            QVERIFY2(risesStrictly(reports.ticks), qPrintable(describe(reports.ticks)));
            if (!playing) AWAIT_OK(engine.pause());
        }
        QVERIFY(reports.errors.isEmpty());
    }

    void anEndFromBeforeASeekIsNotTold()
    {
        // A track restored at its end loads and ends at once; the seek asked
        // while it opened follows on the load, before libmpv has answered it.
        // The end libmpv tells meanwhile is that of the place left. Whether
        // it comes before the answer is libmpv's race: a few rounds show it.
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        const Duration asked(300ms);
        QList<Duration> ticksAtEnd;
        engine.onLoaded = [&] {
            ++reports.loads;
            start(engine.seek(asked));
        };
        engine.onComplete = [&] {
            ++reports.completions;
            ticksAtEnd = reports.ticks;
        };
        for (int round = 1; round <= 6; ++round) {
            reports.ticks.clear();
            ticksAtEnd.clear();
            AWAIT_OK(engine.open(streamOf(longWav_), true, Duration(1'500ms)));
            QTRY_COMPARE_WITH_TIMEOUT(reports.completions, round, kEventTimeoutMs);
            QCOMPARE(reports.loads, round);
            // It played on from the place asked before it ended.
            QVERIFY2(!ticksAtEnd.isEmpty() && ticksAtEnd.last() > asked, qPrintable(describe(ticksAtEnd)));
        }
        QVERIFY(reports.errors.isEmpty());
    }

    void aTrackSoughtBackFromItsEndPlaysOnFromThere()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(longWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        reports.ticks.clear();
        // The bar is clicked, then play, before libmpv has answered the seek:
        // playing goes on from the click.
        const auto sought = start(engine.seek(Duration(500ms)));
        AWAIT_OK(engine.play());
        QVERIFY(settles(sought) && sought->error.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 2, kEventTimeoutMs);
        QVERIFY2(!reports.ticks.isEmpty() && reports.ticks.first() == Duration(500ms),
                 qPrintable(describe(reports.ticks)));
        for (const Duration tick : std::as_const(reports.ticks))
            QVERIFY2(tick >= Duration(500ms), qPrintable(describe(reports.ticks)));
    }

    void filesBesideATrackAreNotOpened()
    {
        // libmpv would take a .lrc or .srt beside the track for a subtitle
        // (a big one takes minutes to read), an image for its cover and an
        // audio file of the same name for another audio track.
        const QString folder = dir_.filePath(QStringLiteral("side-files"));
        const QString track = folder + QStringLiteral("/song.mp3");
        QVERIFY(fixture::writeFile(track, fixture::silentMp3(1000)));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/song.lrc"), "[00:00.10]first\n[00:00.50]second\n"));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/song.srt"), "1\n00:00:00,100 --> 00:00:00,900\nline\n"));
        QVERIFY(writeWav(folder + QStringLiteral("/song.wav"), 300));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/cover.png"), png(qRgb(200, 40, 40))));
        QVERIFY(fixture::writeFile(folder + QStringLiteral("/song.png"), png(qRgb(40, 200, 40))));
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(track), false, std::nullopt));
        QCOMPARE(engine.player()->propertyString("track-list/count"), QStringLiteral("1"));
        QCOMPARE(engine.player()->propertyString("track-list/0/type"), QStringLiteral("audio"));
        QCOMPARE(engine.player()->propertyString("track-list/0/external"), QStringLiteral("no"));
    }

    void libmpvBuffersStreamsInTheCacheFolderWithoutErrors()
    {
        const QString folder = dir_.filePath(QStringLiteral("cache/not-made-yet"));
        AudioEngineOptions options;
        options.cacheDir = folder;
        AudioEngine engine(options);
        LibmpvErrors errors;
        errors.listenTo(engine);
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(shortWav_), true, std::nullopt));
        QTRY_COMPARE_WITH_TIMEOUT(reports.completions, 1, kEventTimeoutMs);
        QCOMPARE(errors.lines, QStringList());
        QCOMPARE(engine.player()->propertyString("cache-dir"), folder);
        // libmpv removes its file as soon as it has made it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void noPositionFromBeforeASeekIsToldAfterIt()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(playingMp3_), true, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.ticks.isEmpty(), kEventTimeoutMs);
        // Forward, back and forward again.
        for (const Duration asked : {Duration(7'000ms), Duration(1'500ms), Duration(6'000ms)}) {
            // libmpv goes on measuring while this thread is busy, so a
            // position from before the seek is waiting when the seek is sent.
            QThread::msleep(150);
            reports.ticks.clear();
            QElapsedTimer since;
            since.start();
            AWAIT_OK(engine.seek(asked));
            QTRY_VERIFY_WITH_TIMEOUT(reports.ticks.last() > asked, kEventTimeoutMs);
            const Duration late(since.elapsed() * 1000);
            for (const Duration tick : std::as_const(reports.ticks))
                QVERIFY2(tick >= asked - 20ms && tick <= asked + late + 20ms, qPrintable(describe(reports.ticks)));
        }
        QVERIFY(reports.errors.isEmpty());
    }

    void stopUnloadsAndSilencesTheTrack()
    {
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);
        AWAIT_OK(engine.open(streamOf(playingWav_), true, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!reports.ticks.isEmpty(), kEventTimeoutMs);
        QCOMPARE(reports.completions, 0);
        const qsizetype ticks = reports.ticks.size();
        AWAIT_OK(engine.stop());
        // libmpv may report idle a moment before it has unloaded the file.
        QTRY_COMPARE_WITH_TIMEOUT(engine.player()->propertyString("path"), QString(), kEventTimeoutMs);
        QCOMPARE(engine.player()->propertyString("idle-active"), QStringLiteral("yes"));
        // Reports still on their way when it stopped would arrive in this while.
        QTest::qWait(200);
        QCOMPARE(reports.ticks.size(), ticks);
        QCOMPARE(reports.completions, 0);
    }

    void fileUrlOpensTheLocalPath_data()
    {
        QTest::addColumn<QByteArray>("name");  // below the test's folder, as the system has it
        QTest::newRow("a space and a hash") << QByteArray("with space #1.wav");
        // An old rip: the local library holds such a path with stand-ins for
        // the bytes, and its file URL carries the bytes themselves.
        QTest::newRow("a folder named in Latin-1") << QByteArray("Caf\xe9/song.wav");
    }
    void fileUrlOpensTheLocalPath()
    {
        QFETCH(QByteArray, name);
        const QByteArray native = QFile::encodeName(dir_.path()) + '/' + name;
        const QString staged = dir_.filePath(QStringLiteral("staged.wav"));
        QVERIFY(writeWav(staged, 200));
        if (const qsizetype slash = name.lastIndexOf('/'); slash > 0)
            QCOMPARE(::mkdir((QFile::encodeName(dir_.path()) + '/' + name.left(slash)).constData(), 0700), 0);
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), native.constData()), 0);
        const std::optional<QString> path = file_names::fromNative(native);
        QVERIFY(path.has_value());
        AudioEngine engine;
        AWAIT_OK(engine.open(streamOf(local::fileUri(*path)), false, std::nullopt));
        QCOMPARE(engine.player()->propertyString("path"), QString::fromUtf8(native));
    }

    void requestHeadersReachOnlyTheirOwnFile()
    {
        HttpTestServer server;
        server.route("/a.wav", HttpTestResponse::ok(makeWav(300), "audio/wav"));
        server.route("/b.wav", HttpTestResponse::ok(makeWav(300), "audio/wav"));
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);

        const QMap<QString, QString> headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer abc")},
                                             {QStringLiteral("X-Tags"), QStringLiteral("rock, pop")}};
        AWAIT_OK(engine.open(streamOf(server.url(QStringLiteral("/a.wav")), headers), false, std::nullopt));
        AWAIT_OK(engine.open(streamOf(server.url(QStringLiteral("/b.wav"))), false, std::nullopt));

        QVERIFY(server.requestCount("/a.wav") >= 1);
        QVERIFY(server.requestCount("/b.wav") >= 1);
        for (const HttpTestRequest& request : server.requests()) {
            const bool first = request.path() == "/a.wav";
            QCOMPARE(request.header("authorization"), first ? QByteArray("Bearer abc") : QByteArray());
            QCOMPARE(request.header("x-tags"), first ? QByteArray("rock, pop") : QByteArray());
        }
        QVERIFY(reports.errors.isEmpty());
    }

    void missingFileFailsOpenAndReportsError()
    {
        HttpTestServer server;  // every path is 404
        server.route("/ok.wav", HttpTestResponse::ok(makeWav(300), "audio/wav"));
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);

        const auto outcome =
            start(engine.open(streamOf(server.url(QStringLiteral("/missing.wav"))), true, std::nullopt));
        QVERIFY(settles(outcome));
        QVERIFY(!outcome->error.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!reports.errors.isEmpty(), kEventTimeoutMs);
        QVERIFY2(reports.errors.first().contains(QLatin1String("/missing.wav")), qPrintable(reports.errors.first()));
        QCOMPARE(reports.completions, 0);

        // The engine goes on with the next file.
        AWAIT_OK(engine.open(streamOf(server.url(QStringLiteral("/ok.wav"))), false, std::nullopt));
    }

    void proxyPropertyOnlyWhenConfigured_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::newRow("configured") << QStringLiteral("http://proxy.example:3128");
        QTest::newRow("none") << QString();
    }

    void proxyPropertyOnlyWhenConfigured()
    {
        QFETCH(QString, proxy);
        AudioEngine engine(withProxy(proxy));
        QTRY_COMPARE_WITH_TIMEOUT(engine.player()->propertyString("http-proxy"), proxy, kEventTimeoutMs);
    }

    void streamsGoThroughTheConfiguredProxy()
    {
        HttpTestServer proxy;
        proxy.setHandler([](const HttpTestRequest&) { return HttpTestResponse::ok(makeWav(300), "audio/wav"); });
        AudioEngine engine(withProxy(proxy.url(QString())));
        AWAIT_OK(engine.open(streamOf(QStringLiteral("http://media.invalid/track.wav"),
                                      {{QStringLiteral("X-Key"), QStringLiteral("k")}}),
                             false, std::nullopt));
        QVERIFY(proxy.requestCount() >= 1);
        const QUrl requested(QString::fromUtf8(proxy.requests().first().target));
        QCOMPARE(requested.host(), QStringLiteral("media.invalid"));
        QCOMPARE(requested.path(), QStringLiteral("/track.wav"));
        QCOMPARE(proxy.requests().first().header("x-key"), QByteArray("k"));
    }

    void replacedOpenFailsAndTheNewOneLoads()
    {
        HttpTestServer server;
        HttpTestResponse held = HttpTestResponse::ok(makeWav(300), "audio/wav");
        held.hold = true;
        server.route("/slow.wav", held);
        AudioEngine engine;

        const auto first = start(engine.open(streamOf(server.url(QStringLiteral("/slow.wav"))), true, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/slow.wav") >= 1, kEventTimeoutMs);  // under way
        AWAIT_OK(engine.open(streamOf(shortWav_), false, std::nullopt));
        QVERIFY(settles(first));
        QVERIFY(!first->error.isEmpty());
        QCOMPARE(engine.player()->propertyString("path"), shortWav_);
        server.releaseHeld();
    }

    void disposeEndsPendingCallsAndSilencesCallbacks()
    {
        HttpTestServer server;
        HttpTestResponse held = HttpTestResponse::ok(makeWav(300), "audio/wav");
        held.hold = true;
        server.route("/slow.wav", held);
        AudioEngine engine;
        Reports reports;
        reports.listenTo(engine);

        const auto pending = start(engine.open(streamOf(server.url(QStringLiteral("/slow.wav"))), true, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/slow.wav") >= 1, kEventTimeoutMs);  // under way
        AWAIT_OK(engine.dispose());
        QVERIFY(settles(pending));
        QVERIFY(!pending->error.isEmpty());
        QVERIFY(engine.player() == nullptr);

        const auto after = start(engine.play());
        QVERIFY(settles(after));
        QVERIFY(!after->error.isEmpty());
        server.releaseHeld();
        QTest::qWait(50);
        QCOMPARE(reports.ticks.size(), 0);
        QCOMPARE(reports.completions, 0);
        QVERIFY(reports.errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
