/*
 * Drives an AppState through a RadioFixture whose fake "fm" source gives canned answers, fails on
 * request or holds its answers until released, and checks lyrics, likes and similar tracks. The
 * usual path is to set a queue and an answer, call the state, wait in a QTRY macro for the answer
 * to arrive, then compare both the visible state and the calls the source received. Counting those
 * calls is how caching and the rule of asking once are proved. Where timing matters, hold() comes
 * before the request and release() after the checks of the state in between.
 */
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <mutex>

#include "core/step_probe.h"
#include "l10n/l10n.h"
#include "state/app_state.h"
#include "state/lyric_limits.h"
#include "support/app_state_test_access.h"
#include "support/radio_fixture.h"
#include "support/task_wait.h"
#include "support/toast_recorder.h"

// The lyric lines of the current track, the hearts of tracks and similar tracks.

namespace {

// Four stamps but three lines, because the one at 5 s has no text and is left out. The remaining
// indices 0, 1 and 2 start at 1, 3 and 7 s.
const Json kLyrics{{"lrc", "[00:01.00]one\n[00:03.00]two\n[00:05.00]\n[00:07.00]three"}};

QStringList texts(const QList<data::LyricLine>& lines)
{
    QStringList list;
    for (const data::LyricLine& line : lines) list << line.text;
    return list;
}

}  // namespace

class TestLyricsLikes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and data row. The tests compare toasts and the
    // queue name with English text, so the language must be fixed first.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    // ---- Lyrics ----

    void lyricIndexAtPositions_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<qsizetype>("expected");
        // Before the first line the index is 0, not -1.
        QTest::newRow("before the first line") << 0.5 << qsizetype(0);
        QTest::newRow("at the first line") << 1.0 << qsizetype(0);
        QTest::newRow("exactly at a line's start") << 3.0 << qsizetype(1);
        QTest::newRow("rounded to the millisecond") << 2.9996 << qsizetype(1);
        QTest::newRow("just before the next one") << 6.999 << qsizetype(1);
        QTest::newRow("the last line") << 150.0 << qsizetype(2);
    }
    void lyricIndexAtPositions()
    {
        QFETCH(double, position);
        RadioFixture f;
        f.setQueue({"a"}, 0, {});
        f.fm->answers["lyrics"] = kLyrics;
        // Lyrics count as loading while the current track has no result yet, even before the
        // explicit load below.
        QVERIFY(f.p->lyricsLoading());
        f.p->_loadLyrics(f.p->track());
        QTRY_VERIFY(f.p->hasLyrics());
        QVERIFY(!f.p->lyricsLoading());
        QCOMPARE(texts(f.p->lyricLines()), (QStringList{"one", "two", "three"}));  // the empty line is left out

        f.p->setPosition(position);
        QTEST(f.p->lyricIndex(), "expected");
    }

    void cachedLyricsShowAtOnceOnATrackChange()
    {
        RadioFixture f;
        f.setQueue({"a", "b"}, 0, {});
        f.fm->answers["lyrics"] = kLyrics;
        // Fills the cache for "b" while "a" is still the current track, so no lines may appear
        // yet.
        waitTask(f.p->getData(DataReq<>::lyrics("fm", "b")));  // cached
        QCOMPARE(f.callsOf("lyrics"), QStringList{"b"});
        QVERIFY(f.p->lyricLines().isEmpty());

        f.p->playQueueAt(1);
        // No wait: the synchronisation took them from the cache.
        QCOMPARE(texts(f.p->lyricLines()), (QStringList{"one", "two", "three"}));
        QCOMPARE(f.p->lyricsKey(), QStringLiteral("fm:b"));
        QVERIFY(!f.p->_applyCachedLyrics(f.p->track()));  // already shown
        // Still the one request made to fill the cache; the track change added none.
        QCOMPARE(f.callsOf("lyrics"), QStringList{"b"});
    }

    void bigLyricsAreParsedOffTheMainThreadAndCutForDisplay()
    {
        // Tens of thousands of stamps on one line whose text is far longer
        // than a lyric line can show, and a long word-stamped line.
        QString lrc;
        // Stamps run from 00:00 to 499:59 (i = 29999 gives 499 and 59). All of them share the text
        // that follows, so they make 30000 lines; the word-stamped line at 999:00 is the 30001st.
        for (int i = 0; i < 30000; ++i)
            lrc += QStringLiteral("[%1:%2.00]").arg(i / 60).arg(i % 60, 2, 10, QLatin1Char('0'));
        lrc += QString(100000, u'x') + QStringLiteral("\n[999:00]");
        for (int i = 0; i < 20000; ++i) lrc += QStringLiteral("<999:00.%1>w ").arg(i % 1000, 3, 10, QLatin1Char('0'));
        RadioFixture f;
        f.setQueue({"a"}, 0, {});
        f.fm->answers["lyrics"] = Json{{"lrc", lrc.toStdString()}};

        // The hook captures nothing, so what it writes to must be static. It runs on worker
        // threads, hence the mutex, and the list is cleared because statics outlive a single run
        // of the test.
        static std::mutex mutex;
        static QList<QThread*> parsedOn;
        parsedOn.clear();
        probe::setStepHook([](const char* step) {
            if (qstrcmp(step, "lyrics: parse") != 0) return;
            const std::lock_guard lock(mutex);
            parsedOn.append(QThread::currentThread());
        });
        // A failed QVERIFY returns from the function early; the guard still removes the hook then,
        // so it cannot record steps of later tests.
        const auto unhook = qScopeGuard([] { probe::setStepHook(nullptr); });

        // Fetched and cached; the track change then finds them in the cache.
        f.p->_loadLyrics(f.p->track());
        QTRY_VERIFY(f.p->hasLyrics());
        const QList<data::LyricLine> lines = f.p->lyricLines();
        QCOMPARE(lines.size(), 30001);
        for (const data::LyricLine& line : lines) {
            QVERIFY(line.text.size() <= kMaxLyricLineChars);
            // Both texts are over the limit, so every line must end in the ellipsis, which itself
            // counts towards kMaxLyricLineChars.
            QVERIFY(line.text.endsWith(QChar(0x2026)));
        }
        QCOMPARE(lines.first().start, 0);
        // Starts are in milliseconds: 999 minutes are 59940000.
        QCOMPARE(lines.last().start, 999 * 60000);

        // Forgetting the key makes the track look as if its lyrics were not shown yet. Otherwise
        // the next call would return false merely because they already are.
        internals(*f.p).lyricsKey.reset();
        QVERIFY(!f.p->_applyCachedLyrics(f.p->track()));  // too big to parse on the spot
        f.p->_loadLyrics(f.p->track());
        // The key was reset above, so its return marks the end of the second load. The lines alone
        // could be left over from the first.
        QTRY_VERIFY(f.p->lyricsKey().has_value());
        QCOMPARE(f.p->lyricLines().size(), 30001);

        const std::lock_guard lock(mutex);
        // One parse for the fetched text and one for the cached text. The refused
        // _applyCachedLyrics must not have parsed anything.
        QCOMPARE(parsedOn.size(), 2);
        for (QThread* thread : std::as_const(parsedOn)) QVERIFY(thread != QCoreApplication::instance()->thread());
    }

    void failingLyricsAreNotAskedAgain()
    {
        RadioFixture f;
        f.setQueue({"a"}, 0, {});
        f.fm->failing.insert("lyrics");
        f.p->_loadLyrics(f.p->track());
        // The key is set after a failure too, with no lines behind it. That ends the loading state
        // and lets the second _loadLyrics return without a request.
        QTRY_COMPARE(f.p->lyricsKey(), QStringLiteral("fm:a"));
        QVERIFY(!f.p->hasLyrics());
        QVERIFY(!f.p->lyricsLoading());
        f.p->_loadLyrics(f.p->track());
        QCOMPARE(f.callsOf("lyrics").size(), 1);
    }

    void lateLyricsOfATrackLeftAreDropped()
    {
        RadioFixture f;
        f.setQueue({"a", "b"}, 0, {});
        f.fm->answers["lyrics"] = kLyrics;
        f.fm->hold();
        f.p->_loadLyrics(f.p->track());
        // Changes the track behind the state's back, so that the held answer for "a" arrives while
        // "b" is current and no load for "b" interferes.
        internals(*f.p).index = 1;
        f.fm->release();
        // An entry in localData shows that the answer has arrived. Only then does a missing key
        // mean that it was dropped and not that it is still on its way.
        QTRY_VERIFY(f.callsOf("lyrics").size() == 1 && internals(*f.p).localData.size() == 1);
        QVERIFY(!f.p->lyricsKey());
    }

    void seekLyric_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<double>("expected");
        QTest::newRow("a line") << qint64(200) << qsizetype(1) << 3.0;
        QTest::newRow("zero-length track") << qint64(0) << qsizetype(2) << 0.0;
        // Index 3 is one past the last line, so the position stays at the 42 set before the seek.
        QTest::newRow("outside the lines") << qint64(200) << qsizetype(3) << 42.0;
        QTest::newRow("negative") << qint64(200) << qsizetype(-1) << 42.0;
    }
    void seekLyric()
    {
        QFETCH(qint64, seconds);
        QFETCH(qsizetype, line);
        RadioFixture f;
        internals(*f.p).queue = {f.entry("a", seconds)};
        internals(*f.p).loadedLyrics = {{"one", {}, 1000}, {"two", {}, 3000}, {"three", {}, 7000}};
        internals(*f.p).lyricsKey = QStringLiteral("fm:a");
        f.p->setPosition(42);
        f.p->seekLyric(line);
        QTEST(f.p->position(), "expected");
    }

    // ---- Likes ----

    void checkLikedAsksEachTrackOnce()
    {
        RadioFixture f;
        // "b" is marked as liked beforehand and must lose its heart to this answer; "zz" was never
        // asked about and must not gain one.
        f.fm->answers["isLiked"] = Json{{"a", true}, {"b", false}, {"zz", true}};
        internals(*f.p).liked.insert("fm:b");
        // The second "a" must not be asked twice, and the track that is only listed leaves no key
        // in likeChecked.
        const QList<data::Track> tracks{f.entry("a"), f.entry("b"), f.entry("a"), f.p.entry("d"),
                                        PlayerFixture::listedOnly("plain")};
        QSignalSpy notified(f.p.app.get(), &AppState::anyAreaChanged);

        f.p->checkLiked(tracks);
        // The whole answer is applied with a single notification, not one per track.
        QTRY_COMPARE(notified.size(), 1);
        QCOMPARE(f.callsOf("isLiked"), QStringList{"a,b"});
        QCOMPARE(f.p->liked(), (QSet<QString>{"fm:a"}));
        // The demo source cannot tell; its track is not asked again either.
        QCOMPARE(internals(*f.p).likeChecked, (QSet<QString>{"fm:a", "fm:b", "demo:d"}));
        f.p->checkLiked(tracks);
        QCOMPARE(f.callsOf("isLiked").size(), 1);
    }

    // The keys of a long list are made on a worker thread and its marks on
    // the main loop, so a track is asked once however many lists bring it at
    // the same time, short ones (checked at once) included.
    void aLongListIsLookedOverOffTheMainLoopAndEachTrackAskedOnce()
    {
        RadioFixture f;
        QList<data::Track> tracks;
        for (int i = 0; i < 3000; ++i) tracks << f.entry(QStringLiteral("t%1").arg(i));
        f.fm->answers["isLiked"] = Json{{"t7", true}, {"t2999", true}};

        static std::mutex mutex;
        static QList<QThread*> madeOn;
        madeOn.clear();
        probe::setStepHook([](const char* step) {
            if (qstrcmp(step, "likes: keys") != 0) return;
            const std::lock_guard lock(mutex);
            madeOn.append(QThread::currentThread());
        });
        const auto unhook = qScopeGuard([] { probe::setStepHook(nullptr); });

        f.p->checkLiked(tracks);
        // Overlaps the first list in t500 to t2999, before the main loop has taken any result.
        f.p->checkLiked(tracks.mid(500));
        // A short list is marked within the call, as the next check shows. The first long list
        // also holds t7 and must skip it when its keys come back.
        f.p->checkLiked({f.entry("t7")});
        QVERIFY(internals(*f.p).likeChecked.contains("fm:t7"));
        // Both long lists were looked over, and the main loop has taken both
        // results: whichever marked a track asked it.
        QTRY_VERIFY([] {
            // The lock is held only for one look at the list. Keeping it while waiting would block
            // the hook on the worker threads.
            const std::lock_guard lock(mutex);
            return madeOn.size() == 2;
        }());
        // The hook may fire before the worker has handed over its keys, so wait for the pool to
        // finish and then deliver what it posted to the main loop.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QTRY_COMPARE(internals(*f.p).likeChecked.size(), 3000);
        QTRY_COMPARE(f.p->liked(), (QSet<QString>{"fm:t7", "fm:t2999"}));
        QStringList asked;
        for (const QString& call : f.callsOf("isLiked")) asked += call.split(u',');
        asked.sort();
        QStringList all;
        for (int i = 0; i < 3000; ++i) all << QStringLiteral("t%1").arg(i);
        all.sort();
        // Compared as sorted lists, not sets, so an id asked twice would make the test fail.
        QCOMPARE(asked, all);
        const std::lock_guard lock(mutex);
        for (QThread* thread : std::as_const(madeOn)) QVERIFY(thread != QCoreApplication::instance()->thread());
    }

    void aFailedLikeCheckIsAskedAgain()
    {
        RadioFixture f;
        f.fm->failing.insert("isLiked");
        f.p->checkLiked({f.entry("a")});
        // Short lists are marked at once, so an empty set here means that the failure took the
        // mark back, which is what lets the second check ask again.
        QTRY_VERIFY(internals(*f.p).likeChecked.isEmpty());
        f.fm->failing.clear();
        f.fm->answers["isLiked"] = Json{{"a", true}};
        f.p->checkLiked({f.entry("a")});
        QTRY_VERIFY(f.p->liked().contains("fm:a"));
        QCOMPARE(f.callsOf("isLiked").size(), 2);
    }

    void toggleLikeOfALocalTrackLastsThisRun()
    {
        RadioFixture f;
        internals(*f.p).queue = {f.p.entry("d")};
        QVERIFY(!f.p->isLiked());
        f.p->toggleLike();
        QVERIFY(f.p->isLiked());
        // No request is pending for a demo track, so the second toggle takes effect immediately.
        QVERIFY(internals(*f.p).likeInFlight.isEmpty());
        f.p->toggleLike();
        QVERIFY(!f.p->isLiked());
    }

    void aLikeInFlightBlocksAnotherToggle()
    {
        RadioFixture f;
        f.setQueue({"a"}, 0, {});
        f.fm->hold();
        f.p->toggleLike();
        // The heart changes before the source has answered.
        QVERIFY(f.p->isLiked());
        QVERIFY(internals(*f.p).likeInFlight.contains("fm:a"));
        f.p->toggleLike();  // ignored
        QVERIFY(f.p->isLiked());
        f.fm->release();
        QTRY_VERIFY(internals(*f.p).likeInFlight.isEmpty());
        QVERIFY(f.p->isLiked());
        // A successful like also settles the track's state, so a later checkLiked need not ask
        // about it.
        QVERIFY(internals(*f.p).likeChecked.contains("fm:a"));
        QCOMPARE(f.callsOf("like"), QStringList{"a on"});
    }

    void aFailedLikeIsUndone_data()
    {
        QTest::addColumn<bool>("wasLiked");
        QTest::newRow("like") << false;
        QTest::newRow("unlike") << true;
    }
    void aFailedLikeIsUndone()
    {
        QFETCH(bool, wasLiked);
        RadioFixture f;
        // The starting state is set directly; toggling then sends the opposite of it, and the
        // failure must bring back exactly this value.
        if (wasLiked) internals(*f.p).liked.insert("fm:a");
        f.fm->failing.insert("like");
        ToastRecorder toasts;
        f.fm->hold();
        f.p->toggleLike(f.entry("a"));
        QCOMPARE(f.p->liked().contains("fm:a"), !wasLiked);
        f.fm->release();
        QTRY_VERIFY(internals(*f.p).likeInFlight.isEmpty());
        QCOMPARE(f.p->liked().contains("fm:a"), wasLiked);
        QCOMPARE(toasts.texts, QStringList{"like failed"});
        // After a failure the real state is not known, so the track stays open for a later check.
        QVERIFY(!internals(*f.p).likeChecked.contains("fm:a"));
    }

    // ---- Similar tracks ----

    void similarToGivesOneListPerAnswer()
    {
        RadioFixture f;
        f.setQueue({"a"}, 0, {});
        // The second track is marked unavailable and is filtered out, which leaves one entry of
        // the two.
        Json answer = Json::array({RadioFixture::trackJson("x"), RadioFixture::trackJson("u", true)});
        f.fm->answers["similar"] = answer;
        QVERIFY(f.p->canSimilar());

        f.fm->hold();
        // A null result means still loading, whereas an empty list means there is nothing to show.
        // The repeated call must not start a second request.
        QVERIFY(!f.p->similarTo(f.entry("a")));  // loading
        QVERIFY(!f.p->similarTo(f.entry("a")));
        f.fm->release();
        QTRY_VERIFY(internals(*f.p).similarLoading.isEmpty());
        QCOMPARE(f.callsOf("similar"), QStringList{"a"});
        const SimilarTracks first = f.p->similarTo(f.entry("a"));
        QVERIFY(first);
        QCOMPARE(first->size(), 1);
        QCOMPARE(first->first().track->key(), QStringLiteral("fm:x"));
        // The same pointer, not just equal contents: the list is kept and handed out again.
        QCOMPARE(f.p->similarTo(f.entry("a")).get(), first.get());

        // A track of a source without similar tracks has none.
        QVERIFY(f.p->similarTo(f.p.entry("d"))->isEmpty());
    }

    void aFailedSimilarLoadIsNotRetried()
    {
        RadioFixture f;
        f.fm->failing.insert("similar");
        QVERIFY(!f.p->similarTo(f.entry("a")));
        QTRY_VERIFY(internals(*f.p).similarFailed.contains("fm:a"));
        QVERIFY(internals(*f.p).similarLoading.isEmpty());
        // After a failure the result is an empty list and no longer null, so a caller does not
        // wait forever.
        const SimilarTracks after = f.p->similarTo(f.entry("a"));
        QVERIFY(after && after->isEmpty());
        QCOMPARE(f.callsOf("similar").size(), 1);
    }

    void playSimilar_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::addColumn<QString>("toast");
        // On success the queue starts with the track asked about, followed by its similar ones. In
        // the other two rows the old queue stays.
        QTest::newRow("found") << "found" << QStringList{"a", "x", "y"} << "";
        QTest::newRow("none left") << "unavailable" << QStringList{"q"} << "No similar tracks found";
        QTest::newRow("failed") << "fail" << QStringList{"q"} << "similar failed";
    }
    void playSimilar()
    {
        QFETCH(QString, setup);
        RadioFixture f;
        f.setQueue({"q"}, 0, "album:z");
        if (setup == QLatin1String("found"))
            f.fm->answers["similar"] = Json::array({RadioFixture::trackJson("x"), RadioFixture::trackJson("y")});
        else if (setup == QLatin1String("unavailable"))
            f.fm->answers["similar"] = Json::array({RadioFixture::trackJson("u", true)});
        else
            f.fm->failing.insert("similar");
        ToastRecorder toasts;

        waitTask(f.p->playSimilar(f.entry("a")));
        QTEST(f.p.queueIds(), "expectedQueue");
        // value(0) gives an empty string when there was no toast, which is what the "found" row
        // expects.
        QTEST(toasts.texts.value(0), "toast");
        if (setup == QLatin1String("found")) {
            // The new queue no longer carries the "album:z" of the one it replaced.
            QCOMPARE(f.p->from(), QString());
            QCOMPARE(f.p->name(), QStringLiteral("Similar to \"A\""));
            QCOMPARE(f.p->queue()[1].track->source, QStringLiteral("fm"));
        }
    }
};

QTEST_MAIN(TestLyricsLikes)
#include "tst_lyrics_likes.moc"
