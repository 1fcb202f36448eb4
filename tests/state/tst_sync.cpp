/*
 * Follows the player's synchronisation with its engine: from the current queue item through the
 * stream delay, the disk cache or a preloaded stream, the request to the source and the engine's
 * open, to the play event, the download and the next preload. Gates stop a run at one of these
 * waits, so that a test can skip, seek, fail or tear down at a known point and then let the run go
 * on. The rule behind many of the tests is that a run overtaken during a wait must leave the
 * player's state alone.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "l10n/l10n.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/event_recorder.h"
#include "support/fake_clock.h"
#include "support/gate.h"
#include "support/http_test_server.h"
#include "support/open_reach.h"
#include "support/player_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"

using namespace std::chrono_literals;

namespace {

// Flattens an event into one comparable string, for example
// play:music_source=demo,from_cache=false, with the parameters in the order in which the event
// holds them.
QString playParams(const EventRecorder::Event& event)
{
    QStringList pairs;
    for (const auto& [key, value] : event.params) pairs << key + "=" + value;
    return event.name + ":" + pairs.join(',');
}

// Keeps the play events in the order they were recorded and leaves out all others, so unrelated
// events cannot upset a comparison.
QStringList played(const EventRecorder& recorder)
{
    QStringList list;
    for (const auto& event : recorder.events)
        if (event.name == QLatin1String("play")) list << playParams(event);
    return list;
}

}  // namespace

// The first duration given to playerOptions is the stream delay, the second the wait before the
// next track is preloaded. Ten minutes shows that a path does not wait at all, since the test
// would time out; 0ms takes the delay out of the way, and 30ms brings the preload within the
// test's reach.
class TestStateSync : public QObject {
    Q_OBJECT

    // The tests' servers are on this computer, which a plug-in reaches only
    // when its permission names it.
    OpenReach reach_;

private slots:
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void quickSkipsAskTheSourceOnlyForTheLastTrack()
    {
        // The stream delay is a gate: each track is still within its delay
        // when the user moves on, however slowly the machine runs.
        Gate streamDelay;
        streamDelay.closed = true;
        AppStateOptions options = playerOptions(10min);
        // The gate is captured by reference, so it is declared before the fixture and outlives the
        // runs that wait on it.
        options.streamDelayWait = [&streamDelay] { return streamDelay.pass(); };
        PlayerFixture p(options);
        EventRecorder events;
        internals(*p).queue = p.entries({"a", "b", "c", "d"});
        p->playQueueAt(0);
        QTRY_COMPARE(streamDelay.waiting(), 1);
        p->next();
        // The count grows because a run that was overtaken stays in its wait. When the gate opens,
        // all three go on, and those for a and b have to find out by themselves that they are
        // late, before they ask the source for a stream.
        QTRY_COMPARE(streamDelay.waiting(), 2);
        p->next();
        QTRY_COMPARE(streamDelay.waiting(), 3);
        streamDelay.open();
        QTRY_COMPARE(internals(*p).engineKey, std::optional(p.entry("c").key()));
        QCOMPARE(p.source->streamRequests, QStringList{"c"});
        QCOMPARE(p.engine()->callsOf("open"), QStringList{"open fake://c"});
        QCOMPARE(played(events), QStringList{"play:music_source=demo,from_cache=false"});
    }

    void switchingTracksStopsTheOldOneFirst()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b"});
        p->playQueueAt(0);
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        p->next();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        // The first engine call comes before a's open and is left out. The stop has to come before
        // b's open, or a would go on sounding until b's stream is there.
        QCOMPARE(p.engine()->calls.mid(1), (QStringList{"open fake://a", "stop", "open fake://b"}));
    }

    void aCachedTrackOpensFromDiskWithoutWaiting_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("audioKey");
        // The key is made of source, account and track, with guest where no account is remembered,
        // so two accounts do not share a cached file.
        QTest::newRow("guest") << QString() << "demo@guest/a";
        QTest::newRow("remembered account") << "u1"
                                            << "demo@u1/a";
    }
    void aCachedTrackOpensFromDiskWithoutWaiting()
    {
        QFETCH(QString, account);
        QFETCH(QString, audioKey);
        HttpTestServer server;
        server.route("/a.mp3", HttpTestResponse::ok(QByteArray(4000, 'x'), "audio/mpeg"));
        PlayerFixture p(playerOptions(10min));  // a wait would never end within the test
        EventRecorder events;
        if (!account.isEmpty()) internals(*p).accountIds.insert(QStringLiteral("demo"), account);
        AudioStream remote;
        remote.url = server.url("/a.mp3");
        // Fills the cache with a real download from the local server, under the very key that the
        // player is expected to look up.
        waitTask(internals(*p).audioCache->cache(audioKey, remote));

        p->playList({p.entry("a")});
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QVERIFY(p.engine()->opens.last().stream.url.startsWith("file:"));
        QVERIFY(p.source->streamRequests.isEmpty());
        QCOMPARE(played(events), QStringList{"play:music_source=demo,from_cache=true"});
        QVERIFY(!internals(*p).cachingKey);  // nothing to download
    }

    void aPreloadedStreamIsUsedWhileItIsYoung_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("used");
        QTest::newRow("fresh") << 0 << true;
        // The limit itself is already too old: 599 seconds pass, 600 do not.
        QTest::newRow("just under ten minutes") << 599 << true;
        QTest::newRow("ten minutes") << 600 << false;
    }
    void aPreloadedStreamIsUsedWhileItIsYoung()
    {
        QFETCH(int, ageSeconds);
        QFETCH(bool, used);
        FakeClock clock;
        // A usable preload has to skip the delay, and ten minutes would make the test fail if it
        // did not. A stale one takes the ordinary path through the delay, so there the delay is
        // zero.
        AppStateOptions o = playerOptions(used ? 10min : 0ms);
        o.clock = clock.fn();
        PlayerFixture p(o);
        EventRecorder events;
        const data::Track a = p.entry("a");
        AudioStream early;
        early.url = QStringLiteral("fake://preloaded");
        // The stream is dated back from the fake clock, so its age is exact to the second and does
        // not depend on how fast the test runs.
        internals(*p).preloaded =
            PreloadedStream{clock.now.addSecs(-ageSeconds), a.key(), QStringLiteral("demo"), early};

        p->playList({a});
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p.engine()->opens.last().stream.url, used ? "fake://preloaded" : "fake://a");
        QCOMPARE(p.source->streamRequests.size(), used ? 0 : 1);
        // A preloaded stream still comes from the network, so the event says from_cache=false
        // whether it was used or not.
        QCOMPARE(played(events), QStringList{"play:music_source=demo,from_cache=false"});
        QVERIFY(!internals(*p).preloaded);  // taken either way
    }

    void aPreloadedStreamOfAnotherTrackStays()
    {
        PlayerFixture p(playerOptions(0ms));
        const data::Track b = p.entry("b");
        internals(*p).preloaded =
            PreloadedStream{QDateTime::currentDateTimeUtc(), b.key(), QStringLiteral("demo"), AudioStream{}};
        // The key is compared before anything is taken: asking for a returns nothing and leaves
        // b's stream where it is. Taken here, it would be lost by the time b is played.
        QVERIFY(!internals(*p).player._takePreloadedStream(p.entry("a").key()));
        QVERIFY(internals(*p).preloaded);
    }

    void theNextTrackIsPreloadedWhilePlaying()
    {
        PlayerFixture p(playerOptions(0ms, 30ms));
        p->playList(p.entries({"a", "b", "c"}));
        QTRY_VERIFY(internals(*p).preloaded);
        QCOMPARE(internals(*p).preloaded->trackKey, p.entry("b").key());
        QCOMPARE(internals(*p).preloaded->stream.url, QStringLiteral("fake://b"));
        QCOMPARE(internals(*p).preloadKey, std::optional(p.entry("b").key()));
        QCOMPARE(p.source->streamRequests, (QStringList{"a", "b"}));

        p->next();
        QTRY_COMPARE(internals(*p).engineKey, std::optional(p.entry("b").key()));
        // No second request for b (c's preload may already be under way).
        QCOMPARE(p.source->streamRequests.count("b"), 1);
        // The preload moves along with the queue: b is playing now, so c is the next to be
        // fetched.
        QTRY_COMPARE(p.source->streamRequests, (QStringList{"a", "b", "c"}));
    }

    void thePreloadAlsoFetchesTheNextTracksLyricsOnce_data()
    {
        QTest::addColumn<bool>("offersLyrics");
        QTest::newRow("source with lyrics") << true;
        QTest::newRow("source without lyrics") << false;
    }
    void thePreloadAlsoFetchesTheNextTracksLyricsOnce()
    {
        QFETCH(bool, offersLyrics);
        PlayerFixture p(playerOptions(0ms, 30ms));
        // The list of operations tells the player what a source offers; without this entry the
        // source must not be asked for lyrics at all.
        if (offersLyrics) p.source->operations << QStringLiteral("lyrics");
        p->playList(p.entries({"a", "b", "c"}));
        QTRY_VERIFY(internals(*p).preloaded);
        // The playing track's own lyrics are asked too.
        const QStringList expected = offersLyrics ? QStringList{"a", "b"} : QStringList{};
        // Lyrics and stream arrive independently, so this waits although the stream is already
        // preloaded. The list is sorted afterwards because the requests for a and b can come in
        // either order.
        QTRY_COMPARE(p.source->lyricsRequests.size(), expected.size());
        p.source->lyricsRequests.sort();
        QCOMPARE(p.source->lyricsRequests, expected);
        QCOMPARE(p->peekData(DataReq<>::lyrics("demo", "b")).has_value(), offersLyrics);

        // Forces a second preload of b. The stream may be fetched again, but the lyrics list has
        // to stay as it was.
        internals(*p).preloaded.reset();
        internals(*p).player._schedulePreloadNext();
        QTRY_VERIFY(internals(*p).preloaded);
        QCOMPARE(p.source->lyricsRequests, expected);  // answered from the cache
    }

    void aPreloadThatIsNoLongerNextIsDropped()
    {
        PlayerFixture p(playerOptions(0ms, 30ms));
        p.source->streamGate.closed = true;
        p->playList(p.entries({"a", "b", "c"}));
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);
        // release() lets the waiting request through and leaves the gate closed, so the preload
        // that follows is caught by it; open() further down ends the holding.
        p.source->streamGate.release();  // a plays; b's preload is held
        QTRY_COMPARE(p.source->streamRequests.size(), 2);
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);

        // With b removed, c takes its place as the next track. The answer for b arrives after that
        // and must not be stored, or it would sit where c's stream belongs.
        p->removeQueueAt(1);
        p.source->streamGate.open();
        QTRY_COMPARE(p.source->streamRequests, (QStringList{"a", "b", "c"}));
        QTRY_VERIFY(internals(*p).preloaded);
        QCOMPARE(internals(*p).preloaded->trackKey, p.entry("c").key());
    }

    void thePreloadDownloadGoesOnOnlyForTheTrackPlayedNext_data()
    {
        QTest::addColumn<qint64>("jumpTo");
        QTest::addColumn<bool>("keptB");
        QTest::newRow("the preloaded track") << qint64(1) << true;
        QTest::newRow("another track") << qint64(2) << false;
    }
    void thePreloadDownloadGoesOnOnlyForTheTrackPlayedNext()
    {
        QFETCH(qint64, jumpTo);
        QFETCH(bool, keptB);
        HttpTestServer server;
        bool holding = true;
        // The flag is read anew for each request: those that arrive before it is cleared are held,
        // later ones are answered at once.
        server.setHandler([&holding](const HttpTestRequest&) {
            HttpTestResponse response = HttpTestResponse::ok(QByteArray(2000, 'x'), "audio/mpeg");
            response.hold = holding;
            return response;
        });
        PlayerFixture p(playerOptions(0ms, 30ms));
        const QList<data::Track> queue = p.entries({"a", "b", "c"});
        for (const QString id : {"a", "b", "c"}) p.source->streams[id].url = server.url("/" + id + ".mp3");
        internals(*p).repeat = false;  // nothing is preloaded after c
        p->playList(queue);
        // Two downloads run side by side here, a as the playing track and b as the preload, each
        // tracked by a key of its own. The server holds both, so neither can finish before the
        // jump.
        QTRY_COMPARE(internals(*p).preloadCacheKey, std::optional<QString>("demo@guest/b"));
        QCOMPARE(internals(*p).cachingKey, std::optional<QString>("demo@guest/a"));
        QTRY_COMPARE(server.heldCount(), 2);

        p->playQueueAt(jumpTo);
        // A jump to b turns the running preload download into the current track's download. A jump
        // to c gives b's download up, and nothing is being cached until c itself has opened.
        QCOMPARE(internals(*p).cachingKey, keptB ? std::optional<QString>("demo@guest/b") : std::nullopt);
        QVERIFY(!internals(*p).preloadCacheKey);
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        holding = false;
        server.releaseHeld();
        const QString c = internals(*p).audioCache->metaPath("demo@guest/c");
        // Each of these two waits concerns one row and holds at once for the other: b's file is
        // awaited when b was kept, c's when it was not.
        QTRY_VERIFY(!keptB || QFile::exists(internals(*p).audioCache->metaPath("demo@guest/b")));
        QTRY_VERIFY(keptB || QFile::exists(c));  // c's own download
        // A file that must not appear cannot be waited for, so a download that was wrongly left
        // running gets 50 ms to show itself.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(internals(*p).audioCache->metaPath("demo@guest/a")));
        QCOMPARE(QFile::exists(internals(*p).audioCache->metaPath("demo@guest/b")), keptB);
    }

    void aPausedSyncOpensPausedWithoutPlayEventOrPreload()
    {
        PlayerFixture p(playerOptions(0ms, 30ms));
        EventRecorder events;
        internals(*p).queue = p.entries({"a", "b", "c"});
        // Starts on b so that prev() has a track to go back to; the run it sets off opens a
        // without playing.
        internals(*p).index = 1;
        p->prev();  // keeps playback off
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QVERIFY(!p.engine()->opens.last().play);
        QVERIFY(played(events).isEmpty());
        QVERIFY(!internals(*p).preloadTimer.isActive());

        // The track is loaded already, so the engine is only told to play and no second open
        // follows. The preload, which did not start while paused, begins now.
        p->togglePlay();
        QTRY_COMPARE(p.engine()->calls.last(), QStringLiteral("play"));
        QCOMPARE(played(events), QStringList{});  // the play event belongs to the open
        QTRY_VERIFY(internals(*p).preloaded);
        QCOMPARE(p.engine()->opens.size(), 1);
    }

    void aSeekDuringTheStreamRequestMovesTheStart()
    {
        PlayerFixture p(playerOptions(0ms));
        p.source->streamGate.closed = true;
        p->playList(p.entries({"a"}));
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);
        // Seeks are given as a share of the track: half of 200 s is 100 s. The start is read after
        // the stream has arrived, so the open itself begins there and the engine needs no seek.
        p->seek(0.5);
        QCOMPARE(p->position(), 100.0);
        p.source->streamGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p.engine()->opens.last().start, std::optional<AudioBackend::Duration>(100s));
        QVERIFY(p.engine()->callsOf("seek").isEmpty());

        // A position that was merely set counts as a start only above half a second. A place asked
        // for through seek() is kept even when it is nearer, as the next test shows.
        p->playList(p.entries({"b"}));
        p->setPosition(0.5);  // not over half a second: from the start
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p.engine()->opens.last().start, std::nullopt);
    }

    void aPlaceAskedBeforeTheOpenIsWhereTheTrackStarts_data()
    {
        QTest::addColumn<bool>("whilePaused");
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("startMs");  // -1: from the start
        // A 200 s track: 0.001 of it is 0.2 s.
        QTest::newRow("near the start, during the stream request") << false << 0.001 << qint64(200);
        // A seek to the very beginning needs no start: the open gets nullopt, which the comparison
        // below turns into -1.
        QTest::newRow("the start, during the stream request") << false << 0.0 << qint64(-1);
        QTest::newRow("near the start, paused before the first play") << true << 0.002 << qint64(400);
    }
    void aPlaceAskedBeforeTheOpenIsWhereTheTrackStarts()
    {
        QFETCH(bool, whilePaused);
        QFETCH(double, share);
        QFETCH(qint64, startMs);
        PlayerFixture p(playerOptions(0ms));
        // Here nothing has been opened or requested when the seek comes, so the place has to be
        // remembered until play() starts the first run.
        if (whilePaused) {
            internals(*p).queue = p.entries({"a"});
            p->seek(share);
            p->play();
        } else {
            p.source->streamGate.closed = true;
            p->playList(p.entries({"a"}));
            QTRY_COMPARE(p.source->streamGate.waiting(), 1);
            p->seek(share);
            p.source->streamGate.open();
        }
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        const std::optional<AudioBackend::Duration> start = p.engine()->opens.last().start;
        QCOMPARE(start ? std::chrono::duration_cast<std::chrono::milliseconds>(*start).count() : -1, startMs);
        // The place travels with the open. A seek sent afterwards would let the beginning of the
        // track be heard first.
        QVERIFY(p.engine()->callsOf("seek").isEmpty());
        QCOMPARE(p->position(), share * 200.0);
    }

    void failuresStopOnTheTrackWithAToast_data()
    {
        // "source:<message>", "engine", "no engine" or "unregistered"
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("toast");
        QTest::newRow("source message") << "source:Not in your region"
                                        << "Not in your region";
        // Without a message from the source the toast falls back to the track's title, just as it
        // does when the engine cannot open the stream.
        QTest::newRow("source without message") << "source:"
                                                << "Cannot play \"B\"";
        QTest::newRow("source not registered") << "unregistered"
                                               << "Source not found: gone";
        QTest::newRow("engine") << "engine"
                                << "Cannot play \"B\"";
        QTest::newRow("no engine") << "no engine"
                                   << "Playback error: libmpv is not available";
    }
    void failuresStopOnTheTrackWithAToast()
    {
        QFETCH(QString, failure);
        PlayerFixture p(playerOptions(0ms));
        ToastRecorder toasts;
        QList<data::Track> queue = p.entries({"a", "b", "c"});
        if (failure == QLatin1String("unregistered")) {
            ::Track gone = *queue[1].track;
            // The source is changed on a copy, which then replaces the queue entry, so the track
            // object that the fixture handed out stays as it was.
            gone.source = QStringLiteral("gone");
            queue[1] = data::Track::of(gone);
        } else if (failure.startsWith("source:")) {
            // mid(7) cuts off the prefix "source:", which leaves an empty message for the row that
            // has none.
            p.source->failures.insert(QStringLiteral("b"), failure.mid(7));
        } else if (failure == QLatin1String("no engine")) {
            p.slot.unavailable = QStringLiteral("libmpv is not available");
            // Does more than keep the log quiet: the test also fails if this exact message does
            // not come.
            QTest::ignoreMessage(QtDebugMsg, "play: libmpv is not available");
        } else {
            // Makes the engine ahead of time, because its failure has to be set before the first
            // open.
            internals(*p).player._eng();
            p.engine()->openFailure = QStringLiteral("no such file");
            QTest::ignoreMessage(QtDebugMsg, "play: no such file");
        }
        p->playList(queue, {}, {}, std::nullopt, 1);
        // Attached after playList() has returned, so that the notification of the call itself is
        // not among those counted below.
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        QTRY_COMPARE(toasts.texts.size(), 1);
        QTEST(toasts.texts.at(0), "toast");
        QVERIFY(!p->playing());
        QCOMPARE(p->index(), 1);
        // Both keys have to be cleared after a failure. If one still named the track, the next
        // play would take it for synchronised and not try again.
        QVERIFY(!internals(*p).syncKey);
        QVERIFY(!internals(*p).engineKey);
        // The track's lyrics (none here) and the failure.
        QCOMPARE(notified.size(), 2);

        if (failure.startsWith("source:")) {
            // The next play tries the same track again.
            p->togglePlay();
            QTRY_COMPARE(p.source->streamRequests, (QStringList{"b", "b"}));
        }
    }

    void aFailureAfterTheUserMovedOnIsSilent()
    {
        PlayerFixture p(playerOptions(0ms));
        ToastRecorder toasts;
        p.source->failures.insert(QStringLiteral("a"), QStringLiteral("gone"));
        p.source->streamGate.closed = true;
        p->playList(p.entries({"a", "b"}));
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);
        // The user leaves a while its request still hangs. Its failure then concerns a track that
        // is no longer current, so it must neither stop b nor show a toast.
        p->next();
        p.source->streamGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p->index(), 1);
        QVERIFY(p->playing());
        QCOMPARE(toasts.texts.size(), 0);
    }

    void aRunWhoseStateGoesMeanwhileEndsQuietly_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<bool>("streamFails");
        QTest::newRow("disposed, the stream arrives") << false << false;
        QTest::newRow("disposed, the stream fails") << false << true;
        QTest::newRow("destroyed, the stream arrives") << true << false;
        QTest::newRow("destroyed, the stream fails") << true << true;
    }

    void aRunWhoseStateGoesMeanwhileEndsQuietly()
    {
        QFETCH(bool, destroyed);
        QFETCH(bool, streamFails);
        PlayerFixture p(playerOptions(0ms));
        ToastRecorder toasts;
        if (streamFails) p.source->failures.insert(QStringLiteral("a"), QStringLiteral("gone"));
        p.source->streamGate.closed = true;
        p->playList(p.entries({"a"}));
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);
        // Disposing leaves the object alive, while reset() destroys it. In the second case the
        // waiting run must not touch the state at all once it wakes up.
        if (destroyed)
            p.app.reset();
        else
            p->dispose();
        // From here on any warning fails the test; set before the gate opens, it covers all that
        // the waking run still does.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        p.source->streamGate.open();
        QTRY_COMPARE(p.source->streamGate.waiting(), 0);
        // The request has left the gate, but what follows it may still be queued, so the event
        // loop gets another pass before the absence of effects is checked.
        QTest::qWait(0);
        QVERIFY(!p.engine());  // the run made no engine to open the stream in
        QCOMPARE(toasts.texts.size(), 0);
    }

    void engineErrorsShowAToastAndChangeNothing()
    {
        PlayerFixture p(playerOptions(0ms));
        ToastRecorder toasts;
        p->playList(p.entries({"a", "b"}));
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        // An error reported by an engine that has loaded the track is not a failed open: it is
        // shown, while playback and the loaded track stay as they are.
        p.engine()->reportError(QStringLiteral("tcp: Connection refused"));
        QCOMPARE(toasts.texts.size(), 1);
        QCOMPARE(toasts.texts.at(0), QStringLiteral("Playback error: tcp: Connection refused"));
        QVERIFY(p->playing());
        QVERIFY(internals(*p).player._engineOnTrack());
    }

    void completionAdvancesOnceTheEngineHasLoadedTheCurrentTrack()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b", "c"}));
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        p.engine()->reportCompletion();
        // The index moves at once, whereas b's open comes later, so closing the gate now still
        // catches it.
        QCOMPARE(p->index(), 1);

        // b is still being opened: an end the engine tells now is of a.
        p.engine()->openGate.closed = true;
        QTRY_COMPARE(p.engine()->openGate.waiting(), 1);
        p.engine()->reportCompletion();
        QCOMPARE(p->index(), 1);

        // b opens near its end: the engine tells its load and its end in one
        // pass, before b's open has resumed the synchronisation.
        p.engine()->loadAndEnd();
        QCOMPARE(p->index(), 2);
        QVERIFY(p->playing());
        // Only now does b's open return, when the player has already gone on to c. It must not
        // enter b as the loaded track.
        p.engine()->openGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(internals(*p).engineKey, std::optional(p.entry("c").key()));
        QCOMPARE(p.engine()->callsOf("open"), (QStringList{"open fake://a", "open fake://b", "open fake://c"}));
    }

    void aSeekWhileTheTrackOpensFollowsOnceItHasLoaded_data()
    {
        QTest::addColumn<QList<double>>("seeks");
        QTest::addColumn<QStringList>("engineSeeks");
        // Half of the 200 s track is 100000 ms. Of several seeks only the last reaches the engine,
        // here 0.1 or 20000 ms. A seek to 0 is sent too, since it is not the same as no seek.
        QTest::newRow("one") << QList<double>{0.5} << QStringList{"seek 100000"};
        QTest::newRow("the last of several") << QList<double>{0.25, 0.75, 0.1} << QStringList{"seek 20000"};
        QTest::newRow("back to the start") << QList<double>{0.0} << QStringList{"seek 0"};
        QTest::newRow("none") << QList<double>{} << QStringList{};
    }
    void aSeekWhileTheTrackOpensFollowsOnceItHasLoaded()
    {
        QFETCH(QList<double>, seeks);
        PlayerFixture p(playerOptions(0ms));
        internals(*p).player._eng();
        p.engine()->openGate.closed = true;
        p->playList(p.entries({"a", "b"}));
        QTRY_COMPARE(p.engine()->openGate.waiting(), 1);
        // The shown position follows each seek at once, but the engine has nothing loaded yet, so
        // the request is kept until the open is done.
        for (const double f : std::as_const(seeks)) p->seek(f);
        if (!seeks.isEmpty()) QCOMPARE(p->position(), seeks.last() * 200.0);
        QVERIFY(p.engine()->callsOf("seek").isEmpty());

        p.engine()->openGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QTEST(p.engine()->callsOf("seek"), "engineSeeks");
        QCOMPARE(p.engine()->opens.last().start, std::nullopt);  // the open took its start before the seeks
        // A seek stays counted until the engine has finished it, and ticks are ignored meanwhile,
        // so the position is compared again only after the count is back at zero.
        QTRY_COMPARE(internals(*p).seeksInFlight, 0);
        if (!seeks.isEmpty()) QCOMPARE(p->position(), seeks.last() * 200.0);

        // The seek was the opening track's: the next track opens without one.
        p->next();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p.engine()->callsOf("seek").size(), seeks.isEmpty() ? 0 : 1);
    }

    void aSeekOnATrackLeftWhileItOpenedIsDropped()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).player._eng();
        p.engine()->openGate.closed = true;
        p->playList(p.entries({"a", "b"}));
        QTRY_COMPARE(p.engine()->openGate.waiting(), 1);
        p->seek(0.5);
        // The open of a is not withdrawn, which is why two are waiting afterwards. The 100 s were
        // asked of a; if they were kept, b would jump to its middle once loaded.
        p->next();
        QTRY_COMPARE(p.engine()->openGate.waiting(), 2);
        QCOMPARE(p->position(), 0.0);
        p.engine()->openGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(p->index(), 1);
        QVERIFY(p.engine()->callsOf("seek").isEmpty());
    }

    void anOpenOvertakenByTheUserCountsForNothing()
    {
        PlayerFixture p(playerOptions(0ms, 30ms));
        EventRecorder events;
        internals(*p).player._eng();
        p.engine()->openGate.closed = true;
        p->playList(p.entries({"a", "b"}));
        QTRY_COMPARE(p.engine()->openGate.waiting(), 1);
        // With b held at its stream request, a's open is the only thing that can finish when the
        // other gate opens, so whatever changes then would be a's doing.
        p.source->streamGate.closed = true;
        p->next();
        QTRY_COMPARE(p.source->streamGate.waiting(), 1);

        p.engine()->openGate.open();  // a's open ends after the user left it
        QTRY_COMPARE(p.engine()->openGate.waiting(), 0);
        // An entry of a as loaded would be wrong now that b is current, and the play event and the
        // preload hang on the open having counted.
        QVERIFY(!internals(*p).engineKey);
        QVERIFY(played(events).isEmpty());
        QVERIFY(!internals(*p).preloadTimer.isActive());

        p.source->streamGate.open();
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QCOMPARE(played(events).size(), 1);
    }

    void positionTicks_data()
    {
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<double>("shown");
        // Starting from 10.0 s, a step forward below a tenth of a second is not shown, which
        // spares listeners needless updates: 10099 ms is ignored, 10100 ms is not. A step backward
        // is shown however small it is.
        QTest::newRow("small step forward") << 10099 << 10.0;
        QTest::newRow("a tenth forward") << 10100 << 10.1;
        QTest::newRow("backward") << 9990 << 9.99;
        QTest::newRow("far forward") << 42000 << 42.0;
    }
    void positionTicks()
    {
        QFETCH(int, tickMs);
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a"}));
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        p->setPosition(10.0);
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);
        // The extra 999 microseconds check that ticks are cut to whole milliseconds: 10099.999 ms
        // still counts as 10099 and stays below the step, where rounding up would make it 10100.
        p.engine()->reportPosition(std::chrono::microseconds(qint64(tickMs) * 1000 + 999));
        QTEST(p->position(), "shown");
        // Ticks come many times during a track, so they must not set off the notification meant
        // for changed areas.
        QCOMPARE(notified.size(), 0);
    }

    void ticksWaitForSeeksAndIgnoreOtherTracks()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b"}));
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        // Holds the engine's seek open, so that a tick from the old place can arrive in between.
        // Accepted, it would throw the position from 100 s back to 3 s.
        p.engine()->seekGate.closed = true;
        p->seek(0.5);
        p.engine()->reportPosition(3s);  // from before the seek
        QCOMPARE(p->position(), 100.0);
        QCOMPARE(internals(*p).seeksInFlight, 1);
        p.engine()->seekGate.open();
        QTRY_COMPARE(internals(*p).seeksInFlight, 0);
        p.engine()->reportPosition(101s);
        QCOMPARE(p->position(), 101.0);

        // Keeps b from opening, so the player already stands on b while the engine still has a
        // loaded and goes on reporting its position.
        p.source->streamGate.closed = true;
        p->next();
        p.engine()->reportPosition(150s);  // the old track still reports
        QCOMPARE(p->position(), 0.0);
    }
};

QTEST_MAIN(TestStateSync)
#include "tst_sync.moc"
