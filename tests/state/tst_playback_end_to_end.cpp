#include <QFile>
#include <QTest>
#include <memory>
#include <utility>

#include "music/mpv_player.h"
#include "music/player.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/event_recorder.h"
#include "support/fixed_source.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/task_wait.h"
#include "support/temp_env.h"
#include "support/toast_recorder.h"
#include "support/wav_file.h"

using namespace std::chrono_literals;

namespace {

AppStateOptions opensAtOnce()
{
    AppStateOptions options;
    options.streamDelay = 0ms;
    return options;
}

// A source of one three-second WAV track served from `url`, added to `app`.
data::Track addThreeSecondTrack(AppState& app, const QString& url)
{
    auto source = std::make_shared<FixedSource>(QStringLiteral("demo"));
    AudioStream stream;
    stream.url = url;
    stream.type = QStringLiteral("wav");
    source->streams.insert(QStringLiteral("three"), stream);
    internals(app).sources.add(source);
    return data::Track::of(source->track(QStringLiteral("three"), QStringLiteral("Three"), 3));
}

}  // namespace

// A source of two tracks served over HTTP, played through the real engine
// (libmpv with the null audio output).
class TestPlaybackEndToEnd : public QObject {
    Q_OBJECT

    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;

private slots:
    void initTestCase()
    {
        MpvPlayer::prepareProcess();
        qputenv("MELVANTO_AUDIO_OUTPUT", "null");
        // Neither libmpv nor the audio cache may route the loopback server
        // through a proxy of the developer's environment.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
    }

    void twoTracksPlayToTheEndAndStayOnDisk()
    {
        HttpTestServer server;
        server.route("/one.wav", HttpTestResponse::ok(makeWav(700, 44100, 1, 440.0), "audio/wav"));
        server.route("/two.wav", HttpTestResponse::ok(makeWav(700, 44100, 1, 660.0), "audio/wav"));

        TempHome home;
        EventRecorder events;
        auto source = std::make_shared<FixedSource>(QStringLiteral("demo"));
        for (const QString& id : {QStringLiteral("one"), QStringLiteral("two")}) {
            AudioStream stream;
            stream.url = server.url("/" + id + ".wav");
            stream.type = QStringLiteral("wav");
            source->streams.insert(id, stream);
        }
        AppStateOptions options;
        options.streamDelay = 20ms;
        options.preloadDelay = 100ms;
        AppState app(options);
        internals(app).sources.add(source);
        const data::Track one = data::Track::of(source->track(QStringLiteral("one"), QStringLiteral("One"), 1));
        const data::Track two = data::Track::of(source->track(QStringLiteral("two"), QStringLiteral("Two"), 1));

        // The tracks the engine held when the state notified, in order. A
        // track may end between two looks of a waiting test; its end notifies
        // while the engine still holds it.
        QStringList held;
        QObject::connect(&app, &AppState::anyAreaChanged, &app, [&app, &held] {
            if (internals(app).engineKey && (held.isEmpty() || held.last() != *internals(app).engineKey))
                held << *internals(app).engineKey;
        });

        // Moving on to the next track cancels the download of the one before,
        // and a short track may end before its download does on a busy
        // machine: the first track pauses as it starts (its "play" event is
        // posted as the engine opens it) and plays on once its download is
        // stored.
        bool firstHeld = false;
        events.onEvent = [&app, &firstHeld](const EventRecorder::Event& event) {
            if (event.name != QLatin1String("play") || std::exchange(firstHeld, true)) return;
            app.pause();
        };
        internals(app).repeat = false;
        app.playList({one, two});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(internals(app).audioCache->metaPath(QStringLiteral("demo@guest/one"))),
                                 10000);
        QVERIFY(!app.playing());
        events.onEvent = nullptr;
        app.play();
        QTRY_COMPARE_WITH_TIMEOUT(held, (QStringList{one.key(), two.key()}), 10000);

        // The end of the second track ends playback on it.
        QTRY_VERIFY_WITH_TIMEOUT(!app.playing(), 10000);
        QCOMPARE(app.index(), 1);
        QCOMPARE(app.position(), 0.0);
        QCOMPARE(internals(app).engineKey, std::optional(two.key()));

        int plays = 0;
        for (const auto& event : events.events) {
            if (event.name != QLatin1String("play")) continue;
            ++plays;
            QCOMPARE(event.params.value(0), qMakePair(QStringLiteral("music_source"), QStringLiteral("demo")));
        }
        QCOMPARE(plays, 2);
        QCOMPARE(source->streamRequests, (QStringList{"one", "two"}));

        for (const QString& key : {QStringLiteral("demo@guest/one"), QStringLiteral("demo@guest/two")}) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(internals(app).audioCache->metaPath(key)), 10000);
            const std::optional<AudioStream> cached = waitTask(internals(app).audioCache->get(key));
            QVERIFY2(cached, qPrintable(key));
            QVERIFY(cached->url.startsWith(QLatin1String("file:")));
        }
        app.dispose();
    }

    void aSeekWhileTheTrackOpensLands()
    {
        // The first answer is held back, so the seek comes while libmpv opens
        // the track, after the open took its start. libmpv may then ask for
        // the file again from another place, as it asks a real server: only
        // the first answer waits for the release.
        HttpTestServer server;
        const QByteArray wav = makeWav(3000, 44100, 1, 440.0);
        bool firstHeld = false;
        server.setHandler([&wav, &firstHeld](const HttpTestRequest& request) {
            HttpTestResponse response = HttpTestResponse::ranged(request, wav, "audio/wav");
            response.hold = !std::exchange(firstHeld, true);
            return response;
        });
        TempHome home;
        AppState app(opensAtOnce());
        app.playList({addThreeSecondTrack(app, server.url("/three.wav"))});
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/three.wav") >= 1, 10000);
        QVERIFY(!internals(app).player._engineOnTrack());
        app.seek(0.5);
        QCOMPARE(app.position(), 1.5);
        QList<double> shown;
        QObject::connect(&app.positionNotifier(), &DoubleNotifier::changed, &app,
                         [&shown](double seconds) { shown << seconds; });
        server.releaseHeld();

        QTRY_VERIFY_WITH_TIMEOUT(internals(app).player._engineOnTrack(), 10000);
        const auto* engine = dynamic_cast<const AudioEngine*>(internals(app).engine.get());
        QVERIFY(engine);
        // libmpv plays on from there; the bar never went back to the start.
        QTRY_VERIFY_WITH_TIMEOUT(engine->player()->propertyString("time-pos").toDouble() >= 1.5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
        for (const double seconds : std::as_const(shown))
            QVERIFY2(seconds >= 1.5, qPrintable(QString::number(seconds)));
        app.dispose();
    }

    // A server that cannot answer from a place (no ranges) and sends slowly:
    // libmpv cannot seek past what it has read. The bar goes back to where
    // the track plays and moves on from there, and no error is shown.
    void aSeekTheStreamCannotMakeIsRefused()
    {
        HttpTestServer server;
        HttpTestResponse slow = HttpTestResponse::ok(makeWav(3000, 44100, 1, 440.0), "audio/wav");
        slow.chunkSize = 2048;
        slow.chunkDelayMs = 50;
        server.route("/slow.wav", slow);
        TempHome home;
        ToastRecorder toasts;
        AppState app(opensAtOnce());
        app.playList({addThreeSecondTrack(app, server.url("/slow.wav"))});
        QTRY_VERIFY_WITH_TIMEOUT(internals(app).player._engineOnTrack(), 10000);
        app.seek(2.5 / 3.0);
        QCOMPARE(app.position(), 2.5);

        QTRY_VERIFY_WITH_TIMEOUT(app.position() < 2.0, 10000);
        QVERIFY2(toasts.texts.isEmpty(), qPrintable(toasts.texts.join(u'|')));
        const double back = app.position();
        QTRY_VERIFY_WITH_TIMEOUT(app.position() > back, 10000);
        app.dispose();
    }
};

QTEST_MAIN(TestPlaybackEndToEnd)
#include "tst_playback_end_to_end.moc"
