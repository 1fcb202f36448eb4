/*
 * Drives an AppState through a PlayerFixture and checks what queue, transport, shuffle, seek and
 * volume operations leave behind: the queue and its index, the position, the notifications sent
 * and the calls that reached the fixture's engine. A typical test writes the starting state
 * straight into internals(), creates its signal spy after that, runs one operation and compares.
 * The order matters, because a spy created earlier could also count changes made during the setup.
 * Engine work finishes in the event loop, so tests wait with settled() or the QTRY macros before
 * they look at it.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "l10n/l10n.h"
#include "state/app_state.h"
#include "state/play_from_list.h"
#include "support/app_state_test_access.h"
#include "support/json_text.h"
#include "support/player_fixture.h"

using namespace std::chrono_literals;

namespace {

// Waits until the engine has the current item open.
bool settled(PlayerFixture& p)
{
    // Runs the event loop while it polls, which lets the pending open finish. After 5 seconds it
    // gives up and returns false, so callers wrap it in QVERIFY to stop the test there.
    return QTest::qWaitFor([&] { return internals(*p).player._engineOnTrack(); }, 5000);
}

}  // namespace

// Every test builds its own PlayerFixture on the stack, so no queue, engine or timer carries over
// from one test or data row to the next.
class TestStateQueue : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The fixed language matters
    // to derivedValues, which compares a displayed queue name with the English word.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void playTrackPlaysAQueuedTrackOrInsertsIt_data()
    {
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("played");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::addColumn<qint64>("expectedIndex");
        // With nothing queued the track becomes the whole queue at index 0, instead of being
        // placed after a current item that does not exist.
        QTest::newRow("empty queue") << QStringList{} << qint64(0) << "x" << QStringList{"x"} << qint64(0);
        QTest::newRow("after the current item")
            << QStringList{"a", "b", "c"} << qint64(1) << "x" << QStringList{"a", "b", "x", "c"} << qint64(2);
        // Index 2 is current and x sits at 1 and 3. The jump goes back to 1, the first match from
        // the start of the queue, not to the nearest one after the current item, and no further
        // copy is inserted.
        QTest::newRow("already queued: first such item")
            << QStringList{"a", "x", "b", "x"} << qint64(2) << "x" << QStringList{"a", "x", "b", "x"} << qint64(1);
    }
    void playTrackPlaysAQueuedTrackOrInsertsIt()
    {
        QFETCH(QStringList, queue);
        QFETCH(qint64, index);
        QFETCH(QString, played);
        PlayerFixture p(playerOptions(0ms));
        // Writing the fields directly sets up the queue without starting playback. The position of
        // 12 is there so that the reset to 0 below proves something.
        internals(*p).queue = p.entries(queue);
        internals(*p).index = index;
        p->setPosition(12);
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        p->playTrack(p.entry(played));
        // QTEST reads the expected value from the data row by column name, which is why the
        // expected columns are not fetched above.
        QTEST(p.queueIds(), "expectedQueue");
        QTEST(p->index(), "expectedIndex");
        QCOMPARE(p->position(), 0.0);
        QVERIFY(p->playing());
        // Inserting, moving the index, resetting the position and starting playback are announced
        // together, in one notification.
        QCOMPARE(notified.size(), 1);
        QVERIFY(settled(p));
        QCOMPARE(p.engine()->opens.last().stream.url, "fake://" + played);
        QVERIFY(p.engine()->opens.last().play);
    }

    // A list's row plays the list's playable tracks from its own place among
    // them; an unavailable row plays nothing, the current track toggles.
    void playFromListSkipsUnavailableTracks_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("unavailable");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::addColumn<qint64>("expectedIndex");
        const QStringList list{"a", "b", "c", "d"};
        QTest::newRow("all playable") << list << QStringList{} << qint64(2) << list << qint64(2);
        // Row 2 is c. With a dropped, the queue is b, c, d and c stands at 1: the index counts
        // only the playable tracks before the row.
        QTest::newRow("an unavailable one before the row")
            << list << QStringList{"a"} << qint64(2) << QStringList{"b", "c", "d"} << qint64(1);
        QTest::newRow("unavailable ones around the row")
            << list << QStringList{"b", "d"} << qint64(2) << QStringList{"a", "c"} << qint64(1);
        // An unavailable row does not fall through to a playable neighbour; the earlier queue
        // stays as it was.
        QTest::newRow("the row unavailable")
            << list << QStringList{"c"} << qint64(2) << QStringList{"old"} << qint64(0);
        // Row 4 is one past the last of four tracks. It is ignored, not clamped to the last one as
        // playList does with its start index.
        QTest::newRow("past the list") << list << QStringList{} << qint64(4) << QStringList{"old"} << qint64(0);
    }
    void playFromListSkipsUnavailableTracks()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, unavailable);
        QFETCH(qint64, row);
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"old"});
        QList<data::Track> tracks = p.entries(list);
        for (data::Track& track : tracks) track.track->unavailable = unavailable.contains(track.track->id);

        play_from_list::play(*p, tracks, row, QStringLiteral("Top"));
        QTEST(p.queueIds(), "expectedQueue");
        QTEST(p->index(), "expectedIndex");
        // The rows that play nothing still hold the old queue, for which no name was set and no
        // playback started, so these checks apply only where the list took over.
        if (p.queueIds() != QStringList{"old"}) {
            QCOMPARE(p->name(), QStringLiteral("Top"));
            QCOMPARE(p->from(), QString());
            QVERIFY(p->playing());
        }
    }

    void playFromListTogglesTheCurrentTrack()
    {
        PlayerFixture p(playerOptions(0ms));
        const QList<data::Track> tracks = p.entries({"a", "b"});
        // Row 1 is b, so the current track is not simply the first of the list. The wait below
        // lets the engine open it before the same row is used again.
        play_from_list::play(*p, tracks, 1, QStringLiteral("Top"));
        QVERIFY(p->playing());
        QVERIFY(settled(p));
        // The playing track's row pauses it and keeps the queue.
        play_from_list::play(*p, tracks, 1, QStringLiteral("Other"));
        QVERIFY(!p->playing());
        QCOMPARE(p.queueIds(), (QStringList{"a", "b"}));
        QCOMPARE(p->name(), QStringLiteral("Top"));
        // The third call resumes what the second paused. The name "Other" is dropped both times,
        // because a toggle does not replace the queue.
        play_from_list::play(*p, tracks, 1, QStringLiteral("Other"));
        QVERIFY(p->playing());
    }

    void playListReplacesTheQueue()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"old"});
        // A remembered order is planted here so that the check further down shows that playList
        // drops it along with the old queue.
        internals(*p).unshuffledOrder = p->queue();
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        // An empty list is ignored altogether: the old queue survives, and no listener is told of
        // a change.
        p->playList({}, "library", "ignored");
        QCOMPARE(notified.size(), 0);
        QCOMPARE(p.queueIds(), QStringList{"old"});

        // A start of 9 is clamped to 2, the last of three items; the call below clamps -3 to 0.
        // The nullopt leaves shuffle as it was, here off, while true or false would set it.
        p->playList(p.entries({"a", "b", "c"}), "album:x", "X", std::nullopt, 9);
        QCOMPARE(p.queueIds(), (QStringList{"a", "b", "c"}));
        QCOMPARE(p->index(), 2);
        QCOMPARE(p->from(), QStringLiteral("album:x"));
        QCOMPARE(p->name(), QStringLiteral("X"));
        QVERIFY(!p->unshuffledOrder());
        QVERIFY(!p->shuffle());
        QVERIFY(p->playing());
        QCOMPARE(notified.size(), 1);

        // An empty origin clears the one left by the call before, so a queue does not keep
        // pointing to the album that filled its predecessor.
        p->playList(p.entries({"d"}), {}, {}, std::nullopt, -3);
        QCOMPARE(p->index(), 0);
        QCOMPARE(p->from(), QString());
    }

    void playListShuffledStartsWithARandomItem()
    {
        PlayerFixture p(playerOptions(0ms));
        const QStringList ids{"a", "b", "c", "d", "e", "f", "g"};
        QSet<QString> firsts;
        for (int round = 0; round < 40; ++round) {
            // With shuffle requested explicitly, the start index of 5 has no say: the whole list
            // is shuffled and playback begins at 0.
            p->playList(p.entries(ids), {}, {}, true, 5);
            QCOMPARE(p->index(), 0);
            QVERIFY(p->shuffle());
            QStringList sorted = p.queueIds();
            sorted.sort();
            // The ids are in alphabetical order to begin with, so the sorted queue equals them
            // exactly when no item was lost or doubled by the shuffle.
            QCOMPARE(sorted, ids);
            QVERIFY(p->unshuffledOrder());
            QCOMPARE(p->unshuffledOrder()->size(), ids.size());
            firsts.insert(p.queueIds().first());
        }
        // With seven items and 40 fair draws, seeing only one or two different firsts is
        // practically impossible, so this does not fail by chance.
        QVERIFY2(firsts.size() > 2, "the first item is drawn at random");

        // An explicit false switches off the shuffle the rounds above had left on, and the list is
        // queued in the order given.
        p->playList(p.entries(ids), {}, {}, false, 2);
        QVERIFY(!p->shuffle());
        QCOMPARE(p.queueIds(), ids);
    }

    void playListWhileShuffleIsOnShufflesOnlyWhatFollowsTheStart()
    {
        PlayerFixture p(playerOptions(0ms));
        // Shuffle is already on and the calls below pass nullopt, which keeps it on. Unlike an
        // explicit true, this honours the chosen start: a to d stay in place with d current at 3,
        // and only e to h are mixed.
        internals(*p).shuffle = true;
        const QStringList ids{"a", "b", "c", "d", "e", "f", "g", "h"};
        bool reordered = false;
        // Four items come out in their original order once in 24 fair shuffles, so a single round
        // could fail by chance. The loop ends at the first round that differs and allows up to 20.
        for (int round = 0; round < 20 && !reordered; ++round) {
            p->playList(p.entries(ids), {}, {}, std::nullopt, 3);
            QCOMPARE(p->index(), 3);
            QCOMPARE(p.queueIds().mid(0, 4), ids.mid(0, 4));
            QStringList rest = p.queueIds().mid(4);
            reordered = rest != ids.mid(4);
            rest.sort();
            QCOMPARE(rest, ids.mid(4));
            QVERIFY(p->unshuffledOrder());
        }
        QVERIFY(reordered);
    }

    void playQueueAtClampsTheIndex_data()
    {
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<qint64>("index");
        QTest::newRow("inside") << qint64(1) << qint64(1);
        // The queue has three items, so 7 becomes 2. Clamping keeps the index on an existing item
        // even when the caller's row number is out of date.
        QTest::newRow("past the end") << qint64(7) << qint64(2);
        QTest::newRow("negative") << qint64(-1) << qint64(0);
    }
    void playQueueAtClampsTheIndex()
    {
        QFETCH(qint64, requested);
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b", "c"});
        p->setPosition(40);
        p->playQueueAt(requested);
        QTEST(p->index(), "index");
        QCOMPARE(p->position(), 0.0);
        QVERIFY(p->playing());
    }

    void playQueueAtOnAnEmptyQueueDoesNothing()
    {
        PlayerFixture p(playerOptions(0ms));
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);
        // There is no item to clamp to, so the call returns without switching playback on or
        // notifying.
        p->playQueueAt(0);
        QVERIFY(!p->playing());
        QCOMPARE(notified.size(), 0);
    }

    // The preload timer should run only while something plays and another item follows it. The
    // test walks through the cases in turn: paused with one item, playing with one item, playing
    // with more, and paused again.
    void addingToTheQueueReschedulesThePreloadOnlyWhilePlaying()
    {
        PlayerFixture p(playerOptions(0ms));
        p->addNext(p.entry("a"));  // the only item
        QCOMPARE(p.queueIds(), QStringList{"a"});
        QVERIFY(!internals(*p).preloadTimer.isActive());

        p->playQueueAt(0);
        QVERIFY(settled(p));
        QVERIFY(!internals(*p).preloadTimer.isActive());  // nothing follows a one-item queue
        p->addToQueue(p.entry("c"));
        QVERIFY(internals(*p).preloadTimer.isActive());
        // Goes between a and c, which changes what comes next. The check on _nextTrack below makes
        // sure that b is the one to be preloaded, not c, which was next when the timer first
        // started.
        p->addNext(p.entry("b"));
        QCOMPARE(p.queueIds(), (QStringList{"a", "b", "c"}));
        QCOMPARE(p->index(), 0);
        QCOMPARE(internals(*p).player._nextTrack()->key(), p.entry("b").key());

        p->pause();
        // Stopped by hand, because pausing may leave the timer running. Only from a stopped timer
        // does the check below show that adding d did not start it.
        internals(*p).preloadTimer.stop();  // a pending preload would find playback paused and do nothing
        p->addToQueue(p.entry("d"));
        QVERIFY(!internals(*p).preloadTimer.isActive());
    }

    void removeQueueAt_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<qint64>("removed");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::addColumn<qint64>("expectedIndex");
        // True where the item being played is the one removed. Playback then moves to another
        // track, so the position drops to 0 and the engine opens once more; in the other rows
        // neither changes.
        QTest::addColumn<bool>("resynced");
        // The current c moves from index 2 to 1 when a goes. The index has to follow the item, or
        // playback would jump to a different track.
        QTest::newRow("before the current item")
            << qint64(2) << qint64(0) << QStringList{"b", "c"} << qint64(1) << false;
        QTest::newRow("after the current item")
            << qint64(0) << qint64(1) << QStringList{"a", "c"} << qint64(0) << false;
        // c slides into the freed place, so the index stays at 1 but now means another track.
        // Where the last item is removed nothing slides in, and the index steps back from 2 to 1.
        QTest::newRow("the current item") << qint64(1) << qint64(1) << QStringList{"a", "c"} << qint64(1) << true;
        QTest::newRow("the current last item") << qint64(2) << qint64(2) << QStringList{"a", "b"} << qint64(1) << true;
        QTest::newRow("outside") << qint64(1) << qint64(3) << QStringList{"a", "b", "c"} << qint64(1) << false;
    }
    void removeQueueAt()
    {
        QFETCH(qint64, index);
        QFETCH(qint64, removed);
        QFETCH(QStringList, expectedQueue);
        QFETCH(bool, resynced);
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b", "c"}), {}, {}, std::nullopt, index);
        QVERIFY(settled(p));
        // Plants a remembered order without shuffling, so the expected queue stays predictable
        // while the check below can still show that the removal reached both lists. It is copied
        // from the queue after playList and so holds the very same entries.
        internals(*p).unshuffledOrder = p->queue();
        p->setPosition(50);
        // Taken once the first open is done, so the difference at the end counts only what the
        // removal caused.
        const int opens = p.engine()->opens.size();

        p->removeQueueAt(removed);
        QCOMPARE(p.queueIds(), expectedQueue);
        QTEST(p->index(), "expectedIndex");
        QCOMPARE(p->unshuffledOrder()->size(), expectedQueue.size());
        QCOMPARE(p->position(), resynced ? 0.0 : 50.0);
        QVERIFY(p->playing());
        QVERIFY(settled(p));
        QCOMPARE(p.engine()->opens.size(), opens + (resynced ? 1 : 0));
    }

    void removingTheOnlyItemClearsTheQueueAndItsFile()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a"}), "library");
        QVERIFY(settled(p));
        // Saves at once, so that the file certainly exists and its absence after the removal means
        // it was deleted.
        internals(*p).player._savePlayer();
        QVERIFY(QFile::exists(AppState::_playerPath()));

        p->removeQueueAt(0);
        QVERIFY(p->queue().isEmpty());
        QVERIFY(!p->playing());
        QCOMPARE(p->from(), QString());
        QVERIFY(!QFile::exists(AppState::_playerPath()));
        // Both keys have to go with the queue. A leftover engineKey would claim that the engine
        // still holds a track after it was told to stop.
        QVERIFY(!internals(*p).syncKey && !internals(*p).engineKey);
        QCOMPARE(p.engine()->calls.last(), QStringLiteral("stop"));
    }

    void clearQueueResetsEverything()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b"}), "playlist:demo/1", "Mix", true);
        QVERIFY(settled(p));
        p->setPosition(30);
        // Puts a pending save in the way, so that the queue is cleared while the player state is
        // still waiting to be written.
        internals(*p).playerSaveTimer.start();
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        p->clearQueue();
        QVERIFY(p->queue().isEmpty());
        QCOMPARE(p->index(), 0);
        QCOMPARE(p->position(), 0.0);
        QVERIFY(!p->playing());
        QCOMPARE(p->name(), QString());
        QVERIFY(!p->unshuffledOrder());
        QVERIFY(!internals(*p).engineKey);
        QCOMPARE(internals(*p).lastPlayerJson, QString());
        QCOMPARE(notified.size(), 1);
        // With an empty queue the current track is a default-constructed one and the progress is
        // 0, so readers need no check for emptiness first.
        QCOMPARE(p->track(), data::Track());
        QCOMPARE(p->progress(), 0.0);
    }

    void transport_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("expectedIndex");
        QTest::addColumn<bool>("expectedPlaying");
        QTest::addColumn<double>("expectedPosition");
        // next(): starts from a paused queue, so "playing" shows what it turned on.
        QTest::newRow("next in the middle") << 3 << qint64(1) << true << 50.0 << "next" << qint64(2) << true << 0.0;
        QTest::newRow("next at the end, repeat")
            << 3 << qint64(2) << true << 50.0 << "next" << qint64(0) << true << 0.0;
        // Without repeat there is nowhere to go: the index stays on the last item, rewound to 0
        // and paused, instead of wrapping to the first.
        QTest::newRow("next at the end, no repeat")
            << 3 << qint64(2) << false << 50.0 << "next" << qint64(2) << false << 0.0;
        QTest::newRow("next, one item, repeat") << 1 << qint64(0) << true << 50.0 << "next" << qint64(0) << true << 0.0;
        // prev() keeps the play state.
        QTest::newRow("prev at exactly 3 s") << 3 << qint64(1) << true << 3.0 << "prev" << qint64(0) << false << 0.0;
        // The limit is 3 seconds. At exactly 3.0 prev still goes to the item before, here from 1
        // to 0; at 3.001 it restarts the current one and the index stays at 1.
        QTest::newRow("prev just over 3 s") << 3 << qint64(1) << true << 3.001 << "prev" << qint64(1) << false << 0.0;
        // There is no item before the first, and prev does not wrap to the end even with repeat
        // on. It rewinds the first item instead.
        QTest::newRow("prev on the first item") << 3 << qint64(0) << true << 1.0 << "prev" << qint64(0) << false << 0.0;
    }
    void transport()
    {
        QFETCH(int, length);
        QFETCH(qint64, index);
        QFETCH(bool, repeat);
        QFETCH(double, position);
        QFETCH(QString, operation);
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries(QStringList{"a", "b", "c"}.mid(0, length));
        internals(*p).index = index;
        internals(*p).repeat = repeat;
        p->setPosition(position);
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        if (operation == QLatin1String("next"))
            p->next();
        else
            p->prev();
        QTEST(p->index(), "expectedIndex");
        QTEST(p->playing(), "expectedPlaying");
        QTEST(p->position(), "expectedPosition");
        // One notification in every row, also where the index does not move and only the position
        // or play state changes.
        QCOMPARE(notified.size(), 1);
    }

    void nextAtTheEndPausesAndPlayRestartsTheSameTrack()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).repeat = false;
        p->playList(p.entries({"a", "b"}), {}, {}, std::nullopt, 1);
        QVERIFY(settled(p));
        p->setPosition(120);

        p->next();
        QVERIFY(!p->playing());
        QCOMPARE(p->position(), 0.0);
        // The state changes at once but the engine is told later, from the event loop, so this
        // polls for the call instead of checking immediately.
        QTRY_COMPARE(p.engine()->calls.last(), QStringLiteral("pause"));
        QVERIFY(!internals(*p).preloadTimer.isActive());

        p->togglePlay();
        QTRY_COMPARE(p.engine()->calls.last(), QStringLiteral("play"));
        QCOMPARE(p.engine()->opens.size(), 1);  // the engine restarts what it holds
    }

    // Repeat is on by default in the fixture, so next() wraps from 0 to 0. The item does not count
    // as its own successor: _nextTrack is empty and no preload is scheduled, even though the same
    // track will play again.
    void oneItemQueueWithRepeatRestartsWithoutPreload()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a"}));
        QVERIFY(settled(p));
        p->next();
        QCOMPARE(p->index(), 0);
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        QVERIFY(!internals(*p).preloadTimer.isActive());
        QVERIFY(!internals(*p).player._nextTrack());
    }

    void theSameTrackNextIsOpenedAgainFromItsStart_data()
    {
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<bool>("atItsEnd");
        QTest::addColumn<qint64>("expectedIndex");
        QTest::newRow("one item on repeat, at its end") << QStringList{"a"} << true << qint64(0);
        QTest::newRow("one item on repeat, skipped") << QStringList{"a"} << false << qint64(0);
        QTest::newRow("queued twice in a row, at its end") << QStringList{"a", "a"} << true << qint64(1);
    }
    void theSameTrackNextIsOpenedAgainFromItsStart()
    {
        // A rewind would drop what the output still holds of the track's
        // end; a new open follows it. The stream it plays is not asked again.
        QFETCH(QStringList, queue);
        QFETCH(bool, atItsEnd);
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries(queue));
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        p->setPosition(150);
        // The two ways into the same restart: the engine reporting the end of the track, and the
        // user skipping. Both must lead to the same sequence of engine calls.
        if (atItsEnd)
            p.engine()->reportCompletion();
        else
            p->next();
        QTEST(p->index(), "expectedIndex");
        QVERIFY(p->playing());
        QCOMPARE(p->position(), 0.0);
        QTRY_COMPARE(p.engine()->opens.size(), 2);
        QTRY_VERIFY(internals(*p).player._engineOnTrack());
        // The pattern leaves out play, pause and volume calls, whose number is not the point here.
        // What remains shows a full stop between two opens and no seek.
        QCOMPARE(p.engine()->calls.filter(QRegularExpression("^(open|stop|seek)")),
                 (QStringList{"open fake://a", "stop", "open fake://a"}));
        // No start position is passed, so the 150 seconds reached before do not carry over into
        // the new open.
        QCOMPARE(p.engine()->opens.last().start, std::nullopt);
        QVERIFY(p.engine()->opens.last().play);
        // One request for two opens: the second reuses the stream already fetched.
        QCOMPARE(p.source->streamRequests, QStringList{"a"});
    }

    void prevRestartSeeksTheEngine()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b"}), {}, {}, std::nullopt, 1);
        QVERIFY(settled(p));
        // 30 seconds is past prev's limit of 3, so b restarts. Unlike the same track coming up
        // next, this is a plain rewind: the engine gets a seek to 0.
        p->setPosition(30);
        p->prev();
        QCOMPARE(p->index(), 1);
        QCOMPARE(p->position(), 0.0);
        QVERIFY(p.engine()->calls.contains(QStringLiteral("seek 0")));
    }

    void pauseAndPlay()
    {
        PlayerFixture p(playerOptions(0ms));
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);
        // Pausing what is already paused is silent, whereas play() below notifies even when
        // playback is already on.
        p->pause();  // already paused
        QCOMPARE(notified.size(), 0);
        internals(*p).queue = p.entries({"a"});
        p->play();
        QVERIFY(settled(p));
        p->play();                     // also when it was on
        QCOMPARE(notified.size(), 3);  // the first play, the track's lyrics (none), the second play
        QTRY_COMPARE(p.engine()->calls.last(), QStringLiteral("play"));
        p->pause();
        QVERIFY(!p->playing());
        QTRY_COMPARE(p.engine()->calls.last(), QStringLiteral("pause"));
    }

    void shuffleOffRestoresTheOrderWithAddedItemsAppended()
    {
        PlayerFixture p(playerOptions(0ms));
        const QStringList ids{"a", "b", "c", "d", "e", "f", "g", "h"};
        internals(*p).queue = p.entries(ids);
        internals(*p).index = 2;
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        p->toggleShuffle();
        QVERIFY(p->shuffle());
        // Shuffling touches only what follows the current item at index 2, so a, b and c keep
        // their places.
        QCOMPARE(p.queueIds().mid(0, 3), ids.mid(0, 3));
        QCOMPARE(p->unshuffledOrder()->size(), ids.size());
        p->addToQueue(p.entry("x"));
        p->addNext(p.entry("y"));
        // With y inserted at 3, the queue is a, b, c, y, four shuffled items and x. Index 5 is
        // therefore one of the originals, and which one depends on the shuffle, so its id is noted
        // for the check after restoring.
        internals(*p).index = 5;
        const QString current = p.queueIds().at(5);

        p->toggleShuffle();
        QVERIFY(!p->shuffle());
        QVERIFY(!p->unshuffledOrder());
        const QStringList restored = p.queueIds();
        QCOMPARE(restored.mid(0, ids.size()), ids);
        // Added while shuffled: in their present order, y (after the current item) before x.
        QCOMPARE(restored.mid(ids.size()), (QStringList{"y", "x"}));
        // The index has changed its number but still means the same item; otherwise switching
        // shuffle off would change the track.
        QCOMPARE(restored.at(p->index()), current);
        // Two toggles and two additions. The direct write to the index sends nothing.
        QCOMPARE(notified.size(), 4);
    }

    void shuffleOffWithoutARememberedOrderOnlyFlipsTheFlag()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"c", "a", "b"});
        internals(*p).index = 1;
        internals(*p).shuffle = true;  // as restored after a restart
        // With no order to return to, the present one becomes the lasting one, and the current
        // item is left alone.
        p->toggleShuffle();
        QVERIFY(!p->shuffle());
        QCOMPARE(p.queueIds(), (QStringList{"c", "a", "b"}));
        QCOMPARE(p->index(), 1);
    }

    void removingWhileShuffledAlsoForgetsTheRememberedEntry()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b", "c", "d"});
        p->toggleShuffle();
        // Which item ends up at index 2 depends on the shuffle, so the expected list is worked out
        // from its id. If the removal missed the remembered order, the second toggle would bring
        // the item back.
        const QString gone = p.queueIds().at(2);
        p->removeQueueAt(2);
        p->toggleShuffle();
        QStringList expected{"a", "b", "c", "d"};
        expected.removeOne(gone);
        QCOMPARE(p.queueIds(), expected);
    }

    // Two copies of a track share an id, so restoring the index by id would find the first one.
    // Here index 2 is the second a, and it has to come back as 2, not 0; the entry numbers tell
    // the copies apart.
    void aTrackQueuedTwiceIsMatchedByEntry()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b", "a"});
        internals(*p).index = 2;
        p->toggleShuffle();
        p->toggleShuffle();
        QCOMPARE(p.queueIds(), (QStringList{"a", "b", "a"}));
        QCOMPARE(p->index(), 2);

        // The same through playList, with the current copy moved while shuffled.
        p->playList(p.entries({"a", "b", "a", "c"}), {}, {}, false, 2);
        p->toggleShuffle();
        // The index has to be set first, because the move below uses it as its target. The queue
        // a, b, a, c becomes a, b, c, a with index 3 on the second a, and switching shuffle off
        // must bring that copy back to 2.
        internals(*p).index = p->queue().size() - 1;
        internals(*p).queue.move(2, p->index());  // the current copy goes last
        p->toggleShuffle();
        QCOMPARE(p.queueIds(), (QStringList{"a", "b", "a", "c"}));
        QCOMPARE(p->index(), 2);
        // Playing the queue itself again makes new entries of the same tracks.
        const quint64 before = p->queue().at(0).entry;
        p->playList(p->queue(), {}, {}, false, 1);
        QCOMPARE(p.queueIds(), (QStringList{"a", "b", "a", "c"}));
        QVERIFY(p->queue().at(0).entry != before);
    }

    void removingOneCopyWhileShuffledForgetsThatCopy()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b", "a"});
        internals(*p).index = 0;
        p->toggleShuffle();  // the first copy stays current
        const qsizetype otherCopy = p.queueIds().lastIndexOf(QStringLiteral("a"));
        // The first copy stays at 0 and only b and the second a are shuffled, so the last a is at
        // 1 or 2 and is never the current one.
        QVERIFY(otherCopy > 0);
        p->removeQueueAt(otherCopy);
        p->toggleShuffle();
        // The remembered order was a, b, a. Forgetting the second copy leaves a, b; forgetting the
        // first by mistake would leave b, a.
        QCOMPARE(p.queueIds(), (QStringList{"a", "b"}));
        QCOMPARE(p->index(), 0);
    }

    void repeatToggleReschedulesThePreload()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a", "b"}), {}, {}, std::nullopt, 1);
        QVERIFY(settled(p));
        QVERIFY(internals(*p).preloadTimer.isActive());  // repeat on: a follows b
        // b is the last item, so a follows it only through repeat. Switching repeat off takes the
        // successor away and must stop the timer; switching it on again brings both back.
        p->toggleRepeat();
        QVERIFY(!p->repeat());
        QVERIFY(!internals(*p).preloadTimer.isActive());
        QVERIFY(!internals(*p).player._nextTrack());
        p->toggleRepeat();
        QVERIFY(internals(*p).preloadTimer.isActive());
    }

    void seekMovesThePositionAndTheEngineOnlyWhenItHoldsTheTrack()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).queue = p.entries({"a", "b"});
        // The argument is a fraction of the duration. The fixture's tracks last 200 seconds, so
        // 0.5 gives 100. With no engine yet, only the stored position moves.
        p->seek(0.5);
        QCOMPARE(p->position(), 100.0);
        QVERIFY(!p.engine());  // nothing was opened yet

        p->playQueueAt(0);
        QVERIFY(settled(p));
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);
        p->seek(0.5);
        // Fractions above 1 are clamped, so 1.7 lands on the end at 200 seconds. The engine is
        // given milliseconds, hence 200000.
        p->seek(1.7);
        QCOMPARE(p->position(), 200.0);
        QCOMPARE(p.engine()->callsOf("seek"), (QStringList{"seek 100000", "seek 200000"}));
        // A seek moves the position without this signal, so a listener relying on it alone would
        // not learn of the jump.
        QCOMPARE(notified.size(), 0);

        p->seek(-1);
        QCOMPARE(p->position(), 0.0);
        // Steps are in seconds and end within the track: 0 plus 10 gives 10, and 10 minus 30 stops
        // at 0.
        p->seekBy(10);
        QCOMPARE(p->position(), 10.0);
        p->seekBy(-30);
        QCOMPARE(p->position(), 0.0);
        QCOMPARE(p.engine()->callsOf("seek").last(), QStringLiteral("seek 0"));
    }

    void seekByOnATrackWithoutDurationDoesNothing()
    {
        PlayerFixture p(playerOptions(0ms));
        // A duration of 0 offers nothing to clamp against or divide by. The step is dropped and
        // progress reads 0 instead of the result of a division by zero.
        internals(*p).queue = {p.entry("a", 0)};
        p->setPosition(4);
        p->seekBy(10);
        QCOMPARE(p->position(), 4.0);
        QCOMPARE(p->progress(), 0.0);
    }

    void scrubMovesOnlyTheShownPosition()
    {
        PlayerFixture p(playerOptions(0ms));
        p->playList(p.entries({"a"}));
        QVERIFY(settled(p));
        // A quarter of 200 seconds is 50. The drag shows there while the engine plays on
        // undisturbed.
        p->scrub(0.25);
        QVERIFY(p->scrubbing());
        QCOMPARE(p->position(), 50.0);
        QVERIFY(p.engine()->callsOf("seek").isEmpty());
        p.engine()->reportPosition(3s);  // ticks do not move a dragged position
        QCOMPARE(p->position(), 50.0);
        // Letting go is an ordinary seek: it ends the scrubbing and sends the engine one call, 0.3
        // of 200 seconds being 60000 milliseconds.
        p->seek(0.3);
        QVERIFY(!p->scrubbing());
        QCOMPARE(p.engine()->callsOf("seek"), QStringList{"seek 60000"});
    }

    void derivedValues()
    {
        PlayerFixture p(playerOptions(0ms));
        QCOMPARE(p->upNext(), QList<data::Track>());
        // Entries that are merely listed do not count as a queue, so hasQueue is false although
        // the list has two items.
        internals(*p).queue = {PlayerFixture::listedOnly("x"), PlayerFixture::listedOnly("y")};
        QVERIFY(!p->hasQueue());
        QCOMPARE(p->upNext(), QList<data::Track>());  // nothing playable

        internals(*p).queue = p.entries({"a", "b", "c"}, 80);
        internals(*p).index = 1;
        QVERIFY(p->hasQueue());
        QCOMPARE(p->upNext(), p.entries({"c"}, 80));
        p->setPosition(20);
        // 20 of 80 seconds is 0.25. Below, a position of 100 lies beyond the duration, and
        // progress stops at 1.
        QCOMPARE(p->progress(), 0.25);
        p->setPosition(100);
        QCOMPARE(p->progress(), 1.0);

        internals(*p).from = QStringLiteral("library");
        internals(*p).name = QStringLiteral("Mine");
        // For the library the translated label wins over the stored name "Mine"; for an album the
        // stored name is shown.
        QCOMPARE(p->queueName(), QStringLiteral("Library"));
        internals(*p).from = QStringLiteral("album:x");
        QCOMPARE(p->queueName(), QStringLiteral("Mine"));
    }

    void queueFromRoute_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("route");  // null: none
        QTest::newRow("remote album") << "album:@demo/7"
                                      << "/album/@demo/7";
        QTest::newRow("local album") << "album:abc"
                                     << "/album/abc";
        QTest::newRow("album without key") << "album:" << QString();
        QTest::newRow("playlist") << "playlist:demo/p1"
                                  << "/playlist/@demo/p1";
        // Only the first slash separates source from id, so this is source demo with id a/b. The
        // slash in the id is escaped to keep the route at two parts.
        QTest::newRow("playlist id with a slash") << "playlist:demo/a/b"
                                                  << "/playlist/@demo/a%2Fb";
        QTest::newRow("playlist without source") << "playlist:/p1" << QString();
        QTest::newRow("playlist without id part") << "playlist:demo" << QString();
        QTest::newRow("station") << "station:demo/1" << QString();
        QTest::newRow("library") << "library" << QString();
    }
    void queueFromRoute()
    {
        QFETCH(QString, origin);
        QFETCH(QString, route);
        PlayerFixture p(playerOptions(0ms));
        internals(*p).from = origin;
        const std::optional<QString> actual = p->queueFromRoute();
        // A null string in the row means no route is expected, which is why this tests isNull and
        // not isEmpty.
        QCOMPARE(actual.has_value(), !route.isNull());
        if (actual) QCOMPARE(*actual, route);
    }

    void updateRunsTheChangeThenNotifies()
    {
        PlayerFixture p(playerOptions(0ms));
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);
        int seenTab = -1;
        // The slot reads the tab while the signal is being delivered. It would see the old value
        // if listeners were told before the change, and -1 would remain if the signal never came.
        connect(p.app.get(), &AppState::libraryChanged, this, [&] { seenTab = p->libraryTab(); });
        p->update([](SessionFields& session) { session.libraryTab = 3; });
        QCOMPARE(notified.size(), 1);
        QCOMPARE(seenTab, 3);
    }

    void volumeAndMute_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("argument");
        QTest::addColumn<double>("expectedVolume");
        QTest::addColumn<bool>("expectedMuted");
        QTest::addColumn<double>("engineLevel");
        QTest::newRow("set") << 0.5 << false << "set" << 0.3 << 0.3 << false << 0.3;
        // Setting the volume to 0 also mutes, and any level above 0 set later unmutes.
        QTest::newRow("set zero mutes") << 0.5 << false << "set" << 0.0 << 0.0 << true << 0.0;
        QTest::newRow("set clamps") << 0.5 << false << "set" << 1.4 << 1.0 << false << 1.0;
        QTest::newRow("set unmutes") << 0.5 << true << "set" << 0.4 << 0.4 << false << 0.4;
        // Stepping up from a muted zero by 0.05 gives 0.15, not 0.05: the step is counted from 0.1
        // here. From a muted 0.6, as in the next row, it is counted from the stored volume.
        QTest::newRow("by, muted at zero") << 0.0 << true << "by" << 0.05 << 0.15 << false << 0.15;
        QTest::newRow("by, muted") << 0.6 << true << "by" << -0.1 << 0.5 << false << 0.5;
        QTest::newRow("by down to silence") << 0.05 << false << "by" << -0.2 << 0.0 << true << 0.0;
        // Muting keeps the volume at 0.6 and sends the engine 0, so unmuting can return to the
        // same level.
        QTest::newRow("mute") << 0.6 << false << "mute" << 0.0 << 0.6 << true << 0.0;
        QTest::newRow("unmute") << 0.6 << true << "mute" << 0.0 << 0.6 << false << 0.6;
    }
    void volumeAndMute()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(QString, operation);
        QFETCH(double, argument);
        QFETCH(double, expectedVolume);
        QFETCH(double, engineLevel);
        PlayerFixture p(playerOptions(0ms));
        // Creates the engine first, so that there is one to receive the volume change made below.
        internals(*p).player._eng();
        internals(*p).volume = volume;
        internals(*p).muted = muted;
        QSignalSpy notified(p.app.get(), &AppState::anyAreaChanged);

        if (operation == QLatin1String("set"))
            p->setVolume(argument);
        else if (operation == QLatin1String("by"))
            p->volumeBy(argument);
        else
            p->toggleMute();
        QVERIFY(qAbs(p->volume() - expectedVolume) < 1e-9);
        QTEST(p->muted(), "expectedMuted");
        QCOMPARE(notified.size(), 1);
        QTRY_VERIFY(p.engine()->calls.last().startsWith("volume "));
        // Skips the seven characters of "volume " and compares the number with a tolerance, as
        // sums such as 0.1 + 0.05 are not exact in floating point.
        QVERIFY(qAbs(p.engine()->calls.last().mid(7).toDouble() - engineLevel) < 1e-9);
        QVERIFY(internals(*p).volumeSaveTimer.isActive());
    }

    void theEngineStartsAtTheSavedLevel()
    {
        PlayerFixture p(playerOptions(0ms));
        internals(*p).volume = 0.4;
        internals(*p).muted = true;
        internals(*p).player._eng();
        // The level is sent as soon as the engine is created, and as 0 rather than 0.4 because
        // mute is on. A track cannot start loud before the saved setting arrives.
        QCOMPARE(p.engine()->calls, QStringList{"volume 0"});
    }

    void volumeChangesAreSavedOnceAfterTheLast()
    {
        AppStateOptions options = playerOptions(0ms);
        options.volumeSaveDelay = 300ms;
        PlayerFixture p(options);
        p->setVolume(0.2);
        QThread::msleep(100);  // without the event loop: the save cannot run before the next change
        QElapsedTimer sinceChange;
        sinceChange.start();
        p->setVolume(0.3);
        // Restarted: no more than the time since the change is gone (a coarse
        // timer may move its end by 5 %); running on, it would have lost 100 ms.
        const int left = internals(*p).volumeSaveTimer.remainingTime();
        QVERIFY(left >= 300 - 15 - sinceChange.elapsed() - 1);
        // A third change within the delay. The event loop has not run since the first one, so no
        // file may exist yet.
        p->toggleMute();
        QVERIFY(!QFile::exists(AppState::_prefsPath()));
        QTRY_VERIFY(QFile::exists(AppState::_prefsPath()));
        // The single save holds the final state of both settings: the second volume, and the mute
        // that came after it.
        QCOMPARE(dumped(AppState::_prefs()), QStringLiteral(R"({"volume":0.3,"muted":true})"));
    }
};

QTEST_MAIN(TestStateQueue)
#include "tst_queue.moc"
