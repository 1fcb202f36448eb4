/*
 * Checks how the application state answers requests for source data: plug-in pages come from a
 * keyed store that can show an old page while it refreshes, and plain sources are kept in memory
 * only. Each slot builds its own DataFixture, prepares the store or the fake answers, calls
 * peekData, loadData or getData, and then inspects the result, the recorded calls and the internal
 * maps. Loads and notifications finish on later turns of the event loop, so the tests wait on a
 * task, poll with QTRY macros or call settle.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

#include "l10n/l10n.h"
#include "plugin/plugin_language.h"
#include "state/app_state.h"
#include "support/app_state_test_access.h"
#include "support/fake_clock.h"
#include "support/fake_sources.h"
#include "support/json_text.h"
#include "support/task_wait.h"
#include "support/temp_env.h"

using namespace std::chrono_literals;

namespace {

// Serves both as a source's raw answer and as a store entry, since the store keeps answers
// undecoded.
const Json kAlbum = Json::parse(R"({"album":{"id":"42","name":"Blue"},"tracks":[{"id":"t1","name":"One"}]})");

// An application state in a temporary home with a clock the test moves, a
// plug-in source "demo" and a source "local" that is not a plug-in.
struct DataFixture {
    DataFixture()
    {
        // The language outlives a fixture, and some tests change it. Most expected keys contain
        // "en", so it is set again here.
        plugin::setPluginLanguage(QStringLiteral("en"));
        AppStateOptions options;
        options.clock = clock.fn();
        app = std::make_unique<AppState>(options);
        internals(*app).sources.add(demo);
        internals(*app).sources.add(local);
        demo->answers["album"] = kAlbum;
        local->answers["album"] = kAlbum;
    }
    // The state is disposed while the clock, the sources and the temporary home still exist.
    ~DataFixture() { app->dispose(); }

    // Declaration order matters: members are destroyed in reverse, so the state goes first and the
    // home directory last.
    TempHome home;
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    std::shared_ptr<FakePluginSource> demo = std::make_shared<FakePluginSource>("demo");
    std::shared_ptr<FakeSource> local = std::make_shared<FakeSource>("local");
    std::unique_ptr<AppState> app;
};

// Lets queued work (store fetches, coalesced notifications) run.
void settle()
{
    // Handling one event can queue another, so several passes are made. This does not wait for
    // worker threads, so results from there need a QTRY macro or waitTask.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A missing page becomes a visible text, so a failed comparison prints it instead of dereferencing
// an empty optional.
QString albumName(const std::optional<AlbumPage>& page) { return page ? page->album.name : QStringLiteral("<none>"); }

// The outcome of a load that the test starts now and looks at later.
template <typename T>
struct Pending {
    // Stays empty when the load fails; the error text is filled instead.
    std::optional<T> value;
    QString error;
    bool done = false;
};

// Called without awaiting the result: a QCoro task starts at once and runs on after its Task
// object is dropped. The out object must therefore live until done is set.
template <typename T>
QCoro::Task<void> track(QCoro::Task<T> task, Pending<T>* out)
{
    try {
        out->value = co_await std::move(task);
    } catch (const std::exception& error) {
        out->error = errorText(error);
    }
    // Set last on both paths, so whoever sees done can already read the value or the error.
    out->done = true;
}

// An album decoder that notes where it runs.
struct WatchedDecode {
    // Atomic because decode may run on a worker thread while the test reads on the main one. The
    // count outlives a test, so the user resets it first.
    static inline std::atomic<int> calls = 0;
    static inline std::atomic<bool> offMain = false;

    static AlbumPage decode(const Json& raw)
    {
        ++calls;
        // The application object lives in the main thread, which makes its thread the reference.
        offMain = QThread::currentThread() != QCoreApplication::instance()->thread();
        return AlbumPage::fromJson(raw);
    }
};

}  // namespace

class TestStateData : public QObject {
    Q_OBJECT

private slots:
    void cacheKeysSeparateAccountsAndLanguages()
    {
        DataFixture f;
        const auto req = DataReq<>::album("demo", "42");
        QCOMPARE(f.app->cacheSpace("demo"), QStringLiteral("demo@guest"));
        QCOMPARE(f.app->_cacheKey(req), QStringLiteral("demo@guest/en/album/42"));
        // An empty account id counts as no account and keeps the guest space.
        internals(*f.app).accountIds["demo"] = "";
        QCOMPARE(f.app->cacheSpace("demo"), QStringLiteral("demo@guest"));
        internals(*f.app).accountIds["demo"] = "a";
        QCOMPARE(f.app->_cacheKey(req), QStringLiteral("demo@a/en/album/42"));
        // The same request object now gives another key, so the language is read when the key is
        // built and not when the request is made.
        plugin::setPluginLanguage("zh-TW");
        QCOMPARE(f.app->_cacheKey(req), QStringLiteral("demo@a/zh-TW/album/42"));
    }

    void twoAccountsKeepSeparatePages()
    {
        DataFixture f;
        const auto req = DataReq<>::album("demo", "42");
        internals(*f.app).store->put("demo@guest/en/album/42", kAlbum);
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Blue"));

        internals(*f.app).accountIds["demo"] = "a";
        QVERIFY(!f.app->peekData(req));  // a miss that starts the fetch of account a's page
        // The fetch runs on later turns, so the store is polled for the new account's key.
        QTRY_VERIFY(internals(*f.app).store->peek("demo@a/en/album/42", req.policy));
        // One call in all: the guest's page came from the store without asking the source.
        QCOMPARE(f.demo->rawCalls.size(), 1);
        QVERIFY(internals(*f.app).store->peek("demo@guest/en/album/42", req.policy));  // the guest's page stays
    }

    // The language is part of the key, so switching to "de" turns a hit into a miss. The peek
    // itself starts the fetch, and the English entry is left alone.
    void aNewLanguageMissesUntilFetched()
    {
        DataFixture f;
        const auto req = DataReq<>::album("demo", "42");
        internals(*f.app).store->put("demo@guest/en/album/42", kAlbum);
        plugin::setPluginLanguage("de");
        QVERIFY(!f.app->peekData(req));
        QTRY_VERIFY(f.app->peekData(req));
        QVERIFY(internals(*f.app).store->peek("demo@guest/en/album/42", req.policy));
    }

    // Follows one page through its ages as the clock moves: missing, fresh, stale but still shown,
    // and too old to show.
    void pluginPeekAnswersFromTheStoreAndRevalidates()
    {
        DataFixture f;
        QSignalSpy notifications(f.app.get(), &AppState::anyAreaChanged);
        const auto req = DataReq<>::album("demo", "42");

        QVERIFY(!f.app->peekData(req));
        QCOMPARE(f.demo->rawCalls.size(), 0);   // the fetch runs on a later turn
        QTRY_COMPARE(notifications.size(), 1);  // the stored result notifies once
        QCOMPARE(f.demo->rawCalls.size(), 1);
        QCOMPARE(f.demo->rawCalls[0].op, QStringLiteral("album"));
        QCOMPARE(dumped(f.demo->rawCalls[0].params), QStringLiteral(R"({"id":"42"})"));
        // An album is requested without tagging; similarTracksAskForTagging covers the opposite
        // case.
        QVERIFY(!f.demo->rawCalls[0].tag);
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Blue"));

        // Fresh: no fetch.
        settle();
        QCOMPARE(f.demo->rawCalls.size(), 1);

        // Stale: the cached page at once, refreshed in the background.
        f.clock.advance(24h);
        // The source now answers with another name, so the name tells the copies apart: Blue is
        // the stored page, Green the refreshed one.
        f.demo->answers["album"]["album"]["name"] = "Green";
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Blue"));
        // One signal for the first stored result and one for the refresh. The peeks in between add
        // none.
        QTRY_COMPARE(notifications.size(), 2);
        QCOMPARE(f.demo->rawCalls.size(), 2);
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Green"));

        // Too old to show: none, while the fetch runs again.
        f.clock.advance(31 * 24h);
        QVERIFY(!f.app->peekData(req));
        QTRY_COMPARE(f.demo->rawCalls.size(), 3);
    }

    void aPeekThatCannotDecodeGivesNone()
    {
        DataFixture f;
        const auto req = DataReq<>::album("demo", "7");
        internals(*f.app).store->put("demo@guest/en/album/7", Json(nullptr));
        // Must be registered before the peek that logs. QtTest also fails the test if the expected
        // message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^data: demo@guest/en/album/7: Type error: expected a JSON object"));
        QVERIFY(!f.app->peekData(req));
        // The same entry is not decoded (nor logged) again on every rebuild.
        QTest::failOnWarning(QRegularExpression("^data: "));
        QVERIFY(!f.app->peekData(req));

        // loadData reports the failure; the raw result stays cached as returned.
        f.demo->answers["album"] = nullptr;
        try {
            waitTask(f.app->loadData(req));
            // Reached only when nothing was thrown.
            QFAIL("loadData decoded null as an album");
        } catch (const DecodeError& error) {
            QCOMPARE(error.message(), QStringLiteral("expected a JSON object, got null"));
        }
        QVERIFY(internals(*f.app).store->peek("demo@guest/en/album/7", req.policy)->data.is_null());

        // A new entry is decoded again.
        internals(*f.app).store->put("demo@guest/en/album/7", kAlbum);
        // The remembered decode failure belongs to the entry, not to the key, so replacing the
        // entry is enough to get a page.
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Blue"));
    }

    // A plug-in's answer may hold hundreds of thousands of records: a load
    // turns it into records off the main loop, once for every caller and for
    // the views that peek it afterwards.
    void aPluginLoadDecodesOffTheMainLoop()
    {
        DataFixture f;
        auto req = DataReq<>::album("demo", "42");
        req.decode = &WatchedDecode::decode;
        WatchedDecode::calls = 0;
        // Started but not yet awaited, so the load on the next line overlaps with it and has to
        // share its fetch and its decoding.
        auto second = f.app->loadData(req);
        QCOMPARE(waitTask(f.app->loadData(req)).album.name, QStringLiteral("Blue"));
        QCOMPARE(waitTask(std::move(second)).album.name, QStringLiteral("Blue"));
        QCOMPARE(f.app->peekData(req)->album.name, QStringLiteral("Blue"));
        // Two loads and one peek were answered by a single decode.
        QCOMPARE(WatchedDecode::calls.load(), 1);
        // The flag holds only the latest call's thread, which is enough because there was exactly
        // one call.
        QVERIFY(WatchedDecode::offMain);
        QCOMPARE(f.demo->rawCalls.size(), 1);
    }

    void pluginLoadsShareOneFetch()
    {
        DataFixture f;
        const auto req = DataReq<>::album("demo", "42");
        // While held, the source records calls but does not answer, so both loads are certainly
        // pending together.
        f.demo->hold();
        Pending<AlbumPage> first, second;
        track(f.app->loadData(req), &first);
        track(f.app->loadData(req), &second);
        settle();
        QCOMPARE(f.demo->rawCalls.size(), 1);
        f.demo->release();
        QTRY_VERIFY(first.done && second.done);
        QCOMPARE(first.value->album.name, QStringLiteral("Blue"));
        QCOMPARE(second.value->album.name, QStringLiteral("Blue"));
        QVERIFY(internals(*f.app).store->peek("demo@guest/en/album/42", req.policy));
    }

    void pluginFailuresReachTheLoader()
    {
        DataFixture f;
        f.demo->failing << "album";
        Pending<AlbumPage> load;
        track(f.app->getData(DataReq<>::album("demo", "42")), &load);
        QTRY_VERIFY(load.done);
        // The text carries the error's kind and message, so both must survive the way through the
        // store to the caller.
        QCOMPARE(load.error, QStringLiteral("SourceError(failed): album failed"));
    }

    void similarTracksAskForTagging()
    {
        DataFixture f;
        f.demo->answers["similar"] = Json::parse(R"([{"id":"1","name":"A","source":"demo"}])");
        const QList<Track> tracks = waitTask(f.app->loadData(DataReq<>::similar("demo", "t")));
        QCOMPARE(tracks.size(), 1);
        QVERIFY(f.demo->rawCalls.last().tag);
    }

    void localPeekNeverLoadsAndGetDataLoadsOnce()
    {
        DataFixture f;
        const auto req = DataReq<>::album("local", "42");
        QVERIFY(!f.app->peekData(req));
        settle();
        // Unlike a plug-in peek, a miss on a plain source starts nothing, even after the event
        // loop has turned.
        QVERIFY(f.local->calls.isEmpty());

        QCOMPARE(waitTask(f.app->getData(req)).album.name, QStringLiteral("Blue"));
        QCOMPARE(f.local->calls, QStringList{"album 42"});
        QCOMPARE(albumName(f.app->peekData(req)), QStringLiteral("Blue"));
        QCOMPARE(waitTask(f.app->getData(req)).album.name, QStringLiteral("Blue"));
        QCOMPARE(f.local->calls.size(), 1);
        // Keys in memory have no account or language part, compared with "demo@guest/en/album/42"
        // in the store.
        QVERIFY(internals(*f.app).localData.contains("local/album/42"));
        QVERIFY(!internals(*f.app).store->peek(f.app->_cacheKey(req), req.policy));  // memory only
    }

    void localLoadsShareOneCallAndRetryAfterAFailure()
    {
        DataFixture f;
        const auto req = DataReq<>::album("local", "42");
        f.local->failing << "album";
        f.local->hold();
        Pending<AlbumPage> first, second;
        track(f.app->loadData(req), &first);
        track(f.app->loadData(req), &second);
        // No settle is needed: a plain source is asked as soon as the load starts, and the second
        // load joins that call.
        QCOMPARE(f.local->calls.size(), 1);
        f.local->release();
        QTRY_VERIFY(first.done && second.done);
        QCOMPARE(first.error, QStringLiteral("SourceError(failed): album failed"));
        QCOMPARE(second.error, first.error);
        QVERIFY(!internals(*f.app).localData.contains("local/album/42"));
        // A failed load that stayed here could be joined by later ones, and the retry below would
        // never reach the source.
        QVERIFY(internals(*f.app)._inFlight.isEmpty());

        f.local->failing.clear();
        QCOMPARE(waitTask(f.app->loadData(req)).album.name, QStringLiteral("Blue"));
        QCOMPARE(f.local->calls.size(), 2);
    }

    void unregisteredSourcesHaveNoData()
    {
        DataFixture f;
        const auto req = DataReq<>::album("gone", "1");
        // For a source that is not registered, a peek just gives nothing, while getData throws.
        QVERIFY(!f.app->peekData(req));
        try {
            waitTask(f.app->getData(req));
            QFAIL("a source that is not registered answered");
        } catch (const SourceError& error) {
            QCOMPARE(error.kind(), SourceErrorKind::failed);
            QCOMPARE(error.message(), l10n::L().sourceNotFound());
        }
    }

    // Dropping works by key prefix: "album/4" also takes "album/42" with it, but not "artist/4",
    // whose kind differs.
    void dropDataForgetsTheRequestAndLongerKeys()
    {
        DataFixture f;
        internals(*f.app).store->put("demo@guest/en/album/4", kAlbum);
        internals(*f.app).store->put("demo@guest/en/album/42", kAlbum);
        internals(*f.app).store->put("demo@guest/en/artist/4", kAlbum);
        // Plain data gets into memory by loading, not through the store.
        waitTask(f.app->loadData(DataReq<>::album("local", "4")));

        f.app->dropData(DataReq<>::album("demo", "4"));
        f.app->dropData(DataReq<>::album("local", "4"));
        const CachePolicy policy = CachePolicy::album();
        QVERIFY(!internals(*f.app).store->peek("demo@guest/en/album/4", policy));
        QVERIFY(!internals(*f.app).store->peek("demo@guest/en/album/42", policy));
        QVERIFY(internals(*f.app).store->peek("demo@guest/en/artist/4", policy));
        QVERIFY(internals(*f.app).localData.isEmpty());
    }

    void storeChangesNotifyOncePerTurn()
    {
        DataFixture f;
        QSignalSpy notifications(f.app.get(), &AppState::anyAreaChanged);
        // The spy already listens, so every signal caused by the store from here on is counted.
        f.app->_watchCache();
        f.app->_watchCache();  // one subscription only
        internals(*f.app).store->put("demo@guest/en/a", 1);
        internals(*f.app).store->put("demo@guest/en/b", 2);
        // Two puts and an invalidation in the same turn must still give a single signal.
        internals(*f.app).store->invalidate("demo@guest/en/a");
        QCOMPARE(notifications.size(), 0);  // never in the middle of the caller's work
        QTRY_COMPARE(notifications.size(), 1);
        settle();
        // Still one after more turns, so no second signal was merely late.
        QCOMPARE(notifications.size(), 1);

        // The areas of one turn's requests are signalled together.
        f.app->_notifySoon(StateArea::queue);
        f.app->_notifySoon(StateArea::lyrics);
        settle();
        QCOMPARE(notifications.size(), 2);
        // Changes in the store are reported as the data area.
        QCOMPARE(notifications.at(0).at(0).value<StateAreas>(), StateAreas(StateArea::data));
        // Both requested areas arrive as combined flags in a single signal.
        QCOMPARE(notifications.at(1).at(0).value<StateAreas>(), StateArea::queue | StateArea::lyrics);
    }
};

QTEST_MAIN(TestStateData)
#include "tst_data_access.moc"
