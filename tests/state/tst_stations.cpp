/*
 * Plays queues from a fake source called fm and checks what is asked of it and what becomes of the
 * queue. A test puts a queue and its origin in place, scripts the source's answer or failure,
 * starts one operation, waits for it to settle and compares the queue, the index and the recorded
 * calls. The origin string carries the link to the station: its source and id decide where further
 * tracks are asked for and which station a dislike names. Answers can be held back, which lets a
 * test change the player between a request and its result.
 */
#include <QTest>

#include "l10n/l10n.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/radio_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"

// Station queues that grow while they play, and dislikes.

class TestStations : public QObject {
    Q_OBJECT

private slots:
    // Toasts are compared as English text, so the language is set before each test and not taken
    // from the machine.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void stationOfTheOrigin_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("expected");
        // The expected text is the source and the station id joined by a bar, or empty when the
        // origin names no station. The source ends at the first slash, so fm/s/1 gives fm and s/1.
        // An empty id still makes a station, an empty source does not.
        QTest::newRow("station") << "station:fm/s/1"
                                 << "fm|s/1";
        QTest::newRow("empty station id") << "station:fm/"
                                          << "fm|";
        QTest::newRow("no source") << "station:/s1"
                                   << "";
        QTest::newRow("no slash") << "station:fm"
                                  << "";
        QTest::newRow("playlist") << "playlist:fm/s1"
                                  << "";
    }
    void stationOfTheOrigin()
    {
        QFETCH(QString, origin);
        RadioFixture f;
        internals(*f.p).from = origin;
        const std::optional<QueueStation> station = f.p->station();
        // An absent station becomes an empty string, which stays distinct from "fm|", a station
        // whose id is empty.
        QTEST(station ? station->sourceId + u'|' + station->stationId : QString(), "expected");
    }

    void topUpWithinTheLastTwoItems_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QStringList>("expected");
        // Index 3 of five has one item after it and asks for more; index 1 has three and must not.
        QTest::newRow("fourth of five") << qint64(3) << QStringList{"a", "b", "c", "d", "e", "f", "g"};
        QTest::newRow("second of five") << qint64(1) << QStringList{"a", "b", "c", "d", "e"};
    }
    void topUpWithinTheLastTwoItems()
    {
        QFETCH(qint64, index);
        QFETCH(QStringList, expected);
        RadioFixture f;
        f.setQueue({"a", "b", "c", "d", "e"}, index);
        // A queued track and a track listed twice come once; unavailable ones not at all.
        Json batch = RadioFixture::page({"c", "f", "f", "g"});
        batch["tracks"].push_back(RadioFixture::trackJson("u", true));
        f.fm->answers["station"] = batch;

        internals(*f.p).player._topUpStation();
        // For index 1 nothing was asked and this holds at once; for index 3 it waits until the
        // batch has been worked in.
        QTRY_VERIFY(!f.p->stationLoading());
        QCOMPARE(f.p.queueIds(), expected);
        // A recorded call is the station id and the seed. The seed is the last queued track, e,
        // although d is the current one.
        QCOMPARE(f.callsOf("station"), index == 3 ? QStringList{"s1 e"} : QStringList{});
        QCOMPARE(f.p->index(), index);
        QCOMPARE(f.p->queue().last().track->source, QStringLiteral("fm"));
        if (index == 3) QCOMPARE(f.callsOf("isLiked").size(), 1);  // the new tracks' hearts
    }

    void aBatchForAQueueLeftMeanwhileIsDropped()
    {
        RadioFixture f;
        f.setQueue({"a", "b"}, 1);
        f.fm->answers["station"] = RadioFixture::page({"c"});
        f.fm->hold();
        internals(*f.p).player._topUpStation();
        internals(*f.p).player._topUpStation();  // one at a time
        // The tracks stay the same and only the origin changes, so the origin alone has to tell
        // the returning run that its queue is gone. Otherwise c would be added to an album.
        internals(*f.p).from = QStringLiteral("album:x");
        f.fm->release();
        QTRY_VERIFY(!f.p->stationLoading());
        QCOMPARE(f.p.queueIds(), (QStringList{"a", "b"}));
        QCOMPARE(f.callsOf("station").size(), 1);
    }

    void nextAtTheEndOfAStation_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QStringList>("batch");  // "fail": the call fails
        QTest::addColumn<qint64>("expectedIndex");
        QTest::addColumn<bool>("expectedPlaying");
        QTest::addColumn<int>("expectedLength");
        // Playback stands on b, the last of two. The batch's own b is dropped as already queued,
        // so x lands at index 2 and the length becomes 4.
        QTest::newRow("new tracks: the first one plays")
            << false << QStringList{"b", "x", "y"} << qint64(2) << true << 4;
        QTest::newRow("nothing new: playback stops") << false << QStringList{"a", "b"} << qint64(1) << false << 2;
        QTest::newRow("failed batch: playback stops") << false << QStringList{"fail"} << qint64(1) << false << 2;
        // With repeat on, next() goes from index 1 to 0 without waiting, but the batch is still
        // asked for: x makes the length 3.
        QTest::newRow("repeat wraps at once") << true << QStringList{"x"} << qint64(0) << true << 3;
    }
    void nextAtTheEndOfAStation()
    {
        QFETCH(bool, repeat);
        QFETCH(QStringList, batch);
        RadioFixture f;
        f.setQueue({"a", "b"}, 1);
        internals(*f.p).repeat = repeat;
        // Set by hand, so that the expected playing state tells whether next() kept playback going
        // or ended it.
        internals(*f.p).playing = true;
        if (batch == QStringList{"fail"})
            f.fm->failing.insert("station");
        else
            f.fm->answers["station"] = RadioFixture::page(batch);
        f.fm->hold();

        f.p->next();
        if (!repeat) {
            // Waiting for the batch: nothing moves yet.
            QVERIFY(internals(*f.p).advanceAfterTopUp);
            QCOMPARE(f.p->index(), 1);
        }
        f.fm->release();
        QTRY_VERIFY(!f.p->stationLoading());
        QTEST(f.p->index(), "expectedIndex");
        QTEST(f.p->playing(), "expectedPlaying");
        QTEST(int(f.p->queue().size()), "expectedLength");
        // The wish to advance has to be gone after every outcome; left set, a later batch would
        // skip a track nobody asked to skip.
        QVERIFY(!internals(*f.p).advanceAfterTopUp);
        // The index can move before the stream is open, so the engine is checked as well.
        if (f.p->playing()) QTRY_VERIFY(internals(*f.p).player._engineOnTrack());
    }

    void playStation_data()
    {
        QTest::addColumn<QString>("current");  // the current item: an fm id, or "demo"
        QTest::addColumn<QString>("seed");     // "-": none given
        QTest::addColumn<QString>("expectedCall");
        QTest::newRow("seeded by the current fm track") << "t"
                                                        << "-"
                                                        << "s1 t";
        // The call ends in a blank when no seed is sent. The demo track's id means nothing to fm,
        // so it must not be passed on.
        QTest::newRow("a track of another source seeds nothing") << "demo"
                                                                 << "-"
                                                                 << "s1 ";
        QTest::newRow("a given seed") << "t"
                                      << "z"
                                      << "s1 z";
    }
    void playStation()
    {
        QFETCH(QString, current);
        QFETCH(QString, seed);
        RadioFixture f;
        if (current == QLatin1String("demo"))
            internals(*f.p).queue = {f.p.entry("d")};
        else
            f.setQueue({current}, 0, {});
        // Stands for a next() still waiting on the old queue. playStation has to clear it, or the
        // next batch would move the new queue on.
        internals(*f.p).advanceAfterTopUp = true;
        f.fm->answers["station"] = RadioFixture::page({"a", "b"});

        // The first nullopt says that no tracks are given, so the station is asked for them. A
        // nullopt seed leaves the choice to the current track.
        waitTask(f.p->playStation("fm", "s1", "Radio", std::nullopt,
                                  seed == QLatin1String("-") ? std::nullopt : std::optional<QString>(seed)));
        // Only the first call is compared, since playing a queue this short may ask for more by
        // itself.
        QTEST(f.callsOf("station").value(0), "expectedCall");
        QCOMPARE(f.p.queueIds(), (QStringList{"a", "b"}));
        QCOMPARE(f.p->from(), QStringLiteral("station:fm/s1"));
        QCOMPARE(f.p->name(), QStringLiteral("Radio"));
        QVERIFY(f.p->playing());
        QVERIFY(!internals(*f.p).advanceAfterTopUp);
    }

    void playStationFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty station") << "empty"
                                       << "No tracks in Radio";
        QTest::newRow("source error") << "fail"
                                      << "station failed";
        // A source that has no stations ends like an empty station, with the same toast; only a
        // source error shows its own message.
        QTest::newRow("no stations at this source") << "demo"
                                                    << "No tracks in Radio";
    }
    void playStationFailures()
    {
        QFETCH(QString, setup);
        RadioFixture f;
        internals(*f.p).queue = {f.p.entry("d")};
        f.fm->answers["station"] = RadioFixture::page({});
        if (setup == QLatin1String("fail")) f.fm->failing.insert("station");
        ToastRecorder toasts;

        waitTask(f.p->playStation(setup == QLatin1String("demo") ? "demo" : "fm", "s1", "Radio"));
        QTEST(toasts.texts.value(0), "toast");
        // The queue is replaced only once there are tracks to play, so a failure leaves both d and
        // the empty origin in place.
        QCOMPARE(f.p.queueIds(), QStringList{"d"});
        QCOMPARE(f.p->from(), QString());
    }

    void playStationWithGivenTracks()
    {
        RadioFixture f;
        waitTask(f.p->playStation("fm", "s1", "Radio", QList<data::Track>{f.entry("x")}));
        QCOMPARE(f.p.queueIds(), QStringList{"x"});
        // No first batch; the synchronisation tops the one-item queue up.
        QCOMPARE(f.callsOf("station"), QStringList{"s1 x"});
    }

    void dislike_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("disliked");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::addColumn<QString>("expectedCurrent");
        QTest::addColumn<QString>("expectedCall");
        // Removing b at index 1 lets c slide into its place, so the same index now means the next
        // track.
        QTest::newRow("the current item") << "album:x" << qint64(1) << "b" << QStringList{"a", "c"} << "c"
                                          << "b ";
        // Removing a, which lies before the current b, shifts b from index 1 to 0; the index has
        // to follow or c would become current.
        QTest::newRow("an earlier item, in a station")
            << "station:fm/s1" << qint64(1) << "a" << QStringList{"b", "c"} << "b"
            << "a s1";
        QTest::newRow("a later item") << "station:fm/s1" << qint64(0) << "c" << QStringList{"a", "b"} << "a"
                                      << "c s1";
        // There is nothing to move on to here, so c stays queued and current, while the dislike is
        // still sent.
        QTest::newRow("the current last item, repeat off")
            << "album:x" << qint64(2) << "c" << QStringList{"a", "b", "c"} << "c"
            << "c ";
        QTest::newRow("a track not queued") << "album:x" << qint64(0) << "z" << QStringList{"a", "b", "c"} << "a"
                                            << "z ";
        // The item is removed as usual, but the station belongs to another source, so fm gets the
        // dislike without a station id.
        QTest::newRow("a station of another source")
            << "station:other/s1" << qint64(0) << "c" << QStringList{"a", "b"} << "a"
            << "c ";
    }
    void dislike()
    {
        QFETCH(QString, origin);
        QFETCH(qint64, index);
        QFETCH(QString, disliked);
        RadioFixture f;
        f.setQueue({"a", "b", "c"}, index, origin);
        // The row about the last item needs this: with repeat on there would be a track to move on
        // to.
        internals(*f.p).repeat = false;
        ToastRecorder toasts;

        waitTask(f.p->dislike(f.entry(disliked)));
        QTEST(f.p.queueIds(), "expectedQueue");
        QTEST(f.p->track().track->id, "expectedCurrent");
        QTEST(f.callsOf("dislike").value(0), "expectedCall");
        QCOMPARE(toasts.texts, QStringList{"We'll recommend fewer tracks like this"});
    }

    void aFailedDislikeKeepsTheQueueChange()
    {
        RadioFixture f;
        f.setQueue({"a", "b", "c"}, 1, {});
        f.fm->failing.insert("dislike");
        ToastRecorder toasts;
        QVERIFY(f.p->canDislike(f.entry("a")));
        QVERIFY(!f.p->canDislike(f.p.entry("d")));  // the demo source has no dislikes

        waitTask(f.p->dislike(f.entry("a")));
        QCOMPARE(f.p.queueIds(), (QStringList{"b", "c"}));
        QCOMPARE(toasts.texts, QStringList{"dislike failed"});
        // The demo source takes no dislikes, so nothing is sent and the count stays at the one
        // failed call.
        waitTask(f.p->dislike(f.p.entry("d")));
        QCOMPARE(f.callsOf("dislike").size(), 1);
    }
};

QTEST_MAIN(TestStations)
#include "tst_stations.moc"
