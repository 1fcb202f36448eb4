/*
 * Tests SwrStore, a cache of JSON values held in memory and in files, by driving it through puts,
 * peeks, reads, fetches and revalidations and checking the answers, the signals and the bytes on
 * disk. Time comes from a fake clock the tests move by hand, so ages, back-offs and holds are
 * exact to the millisecond. Loads are steered through a shared result: a test starts a fetch,
 * waits until the loader has run, then resolves or fails the gate. Disk jobs run on the store's
 * own thread, so a test settles the store before it looks at files, or blocks that thread to prove
 * that work is still pending. A second store on the same folder shows what really reached the
 * disk.
 */
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <latch>
#include <memory>

#include "cache/swr.h"
#include "core/errors.h"
#include "support/fake_clock.h"
#include "support/json_text.h"
#include "support/task_wait.h"
#include "support/test_files.h"

// QTest::addColumn and QFETCH pass column values through the meta type system, so CachePolicy has
// to be registered before ageBoundaries_data can use it as a column.
Q_DECLARE_METATYPE(CachePolicy)

using namespace std::chrono_literals;
using Gate = std::shared_ptr<cache::SharedResult<Json>>;

namespace {

// A loader whose answer the test gives later through the gate.
QCoro::Task<Json> gated(Gate gate, int* calls)
{
    // Counted before the first suspension, so the counter tells how many loads have started, even
    // while the gate is still closed.
    ++*calls;
    co_return co_await cache::awaitShared(gate);
}

SwrStore::Loader gatedLoader(const Gate& gate, int* calls)
{
    // The loader holds its own reference to the gate, and gated takes it by value, so a running
    // load does not depend on the lambda staying alive. The counter is a plain pointer and has to
    // outlive the load.
    return [gate, calls] { return gated(gate, calls); };
}

QCoro::Task<Json> failing(int* calls)
{
    ++*calls;
    throw StateError(QStringLiteral("offline"));
    // Never reached, but the co_return is what makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being delivered through the task.
    co_return Json();
}

// The result of an awaited load as plain data. After a failure value is still the default JSON
// null and error holds the text; after a success error stays empty.
struct Outcome {
    Json value;
    QString error;
};

// Turns an exception into a value, so that a test can compare failures like other results. QCoro
// tasks start at once, so calling this already begins to await the given task, and taking the task
// by value keeps it alive in the coroutine frame.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<Json> task)
{
    Outcome outcome;
    try {
        outcome.value = co_await task;
    } catch (const std::exception& error) {
        outcome.error = errorText(error);
    }
    co_return outcome;
}

// Runs the disk writes and deletes the store has queued.
void settle(SwrStore& store) { store.finishDiskJobs(); }

// Stale from 10 s on, and no longer returned once older than 60 s. Many waits in the tests are
// chosen against these two numbers.
const CachePolicy kPolicy{10s, 60s};

// Shared by countKeys and firstName and kept between test functions, so a test that compares it
// has to reset it first.
int decodeCalls = 0;
int countKeys(const Json& data)
{
    ++decodeCalls;
    return int(data.size());
}
QString firstName(const Json& data)
{
    // Counted before the type check, so a decoding that ends in the exception counts as well.
    ++decodeCalls;
    if (!data.is_object()) throw StateError(QStringLiteral("not an object"));
    return json::toQString(data.at("name").get<std::string>());
}

// firstName, noting how often and where it runs (a worker thread may call it).
std::atomic<int> watchedCalls = 0;
// Both watched variables are atomic because the decoder may write them on a worker thread while
// the test reads them on the main one.
std::atomic<bool> watchedOffMain = false;
QString watchedName(const Json& data)
{
    ++watchedCalls;
    watchedOffMain = QThread::currentThread() != QCoreApplication::instance()->thread();
    if (!data.is_object()) throw StateError(QStringLiteral("not an object"));
    return json::toQString(data.at("name").get<std::string>());
}

}  // namespace

// The store's disk thread kept busy until the hold is let go or ends, so that
// what waits for that thread cannot be done before the test looks.
class DiskHold {
public:
    // Takes shared ownership of the latch. The disk job has its own reference, so the latch lives
    // until both sides are done with it.
    explicit DiskHold(std::shared_ptr<std::latch> gate) : gate_(std::move(gate)) {}
    DiskHold(const DiskHold&) = delete;
    DiskHold& operator=(const DiskHold&) = delete;
    // A failed QCOMPARE returns from the test early. Letting go here keeps the disk thread from
    // waiting forever in that case, provided the hold is declared after its store and so is
    // destroyed before it.
    ~DiskHold() { release(); }
    void release()
    {
        // The exchange empties gate_ first, so a second release, or the destructor after a
        // release, does nothing. Counting a latch down below zero would be undefined behaviour.
        if (gate_) std::exchange(gate_, nullptr)->count_down();
    }

private:
    std::shared_ptr<std::latch> gate_;
};

class TestSwr : public QObject {
    Q_OBJECT

private:
    // Queues a job that blocks on a latch. Disk work queued after it stays behind it until the
    // returned hold is released, so dropping the return value would end the hold at once.
    static std::unique_ptr<DiskHold> holdDisk(SwrStore& store)
    {
        auto gate = std::make_shared<std::latch>(1);
        store.addDiskJob([gate] { gate->wait(); });
        return std::make_unique<DiskHold>(gate);
    }

    QTemporaryDir dir_;
    FakeClock clock_;
    // A subfolder of the temporary directory, so that the store can delete its whole root, and a
    // test can check that it is gone, while the directory itself stays.
    QString root() const { return dir_.path() + QStringLiteral("/api"); }
    SwrLimits quietLimits() const
    {
        SwrLimits limits;
        limits.trimDelay = 1h;  // no trim unless a test asks for one
        return limits;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with no cache folder and the clock at the same instant. The expected file contents
    // spell out that instant, 1700000000123.
    void init()
    {
        QDir(root()).removeRecursively();
        clock_ = FakeClock(QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC));
    }

    void fileNamesAndFolders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("relativePath");
        // The part of the key before the first slash names the folder and the file name is made of
        // 24 hex digits. The rest of the key shows only in the digest, so this row and the UTF-8
        // row share the folder demo@guest but not the file.
        QTest::newRow("namespace before the first slash") << "demo@guest/en-US/album/42"
                                                          << "demo@guest/b1413fd9d7f27c3ce733c4e6.json";
        QTest::newRow("no slash") << "nokey"
                                  << "_/2bb4f3859381974184942d22.json";
        // In the folder name the space and the colon each become an underscore while the @ stays:
        // "a b@c:d" gives "a_b@c_d". A key without a slash, as in the row above, goes to the
        // folder "_".
        QTest::newRow("unsafe characters") << "a b@c:d/x"
                                           << "a_b@c_d/ea80f12b137c1a6573f5336a.json";
        QTest::newRow("digest of UTF-8") << QString::fromUtf8("demo@guest/de/album/Über")
                                         << "demo@guest/34c70f7bfbf36b1fb7ec7982.json";
    }

    void fileNamesAndFolders()
    {
        QFETCH(QString, key);
        QFETCH(QString, relativePath);
        SwrStore store(root(), clock_.fn(), quietLimits());
        // The member b is put before a and is expected first in the file too: members keep the
        // order in which they were inserted and are not sorted.
        store.put(key, Json{{"b", 1}, {"a", Json::array({1, 2.5, "x"})}});
        settle(store);

        QCOMPARE(filesBelow(root()), QStringList{relativePath});
        // The whole file is compared byte for byte, so a change in field order, spacing or number
        // format fails here. Such a change would also affect files already on disk.
        const QByteArray expected =
            "{\"v\":1,\"key\":\"" + key.toUtf8() + "\",\"at\":1700000000123,\"data\":{\"b\":1,\"a\":[1,2.5,\"x\"]}}";
        QCOMPARE(fileBytes(root() + QLatin1Char('/') + relativePath), expected);
    }

    void entriesComeBackFromDiskInAFreshStore()
    {
        {
            SwrStore writer(root(), clock_.fn(), quietLimits());
            writer.put(QStringLiteral("demo@guest/x"), Json{{"name", "Ann"}});
        }  // destroyed with the write still queued: it reaches the disk anyway
        // The entry is now 5 s old, below the 10 s of kPolicy, so the reader must find it fresh.
        // That its time is still the writer's shows that loading from disk does not restart the
        // age.
        clock_.advance(5s);
        SwrStore reader(root(), clock_.fn(), quietLimits());
        const CacheEntryPtr entry = reader.peek(QStringLiteral("demo@guest/x"), kPolicy);
        QVERIFY(entry);
        QCOMPARE(dumped(entry->data), QStringLiteral("{\"name\":\"Ann\"}"));
        QCOMPARE(entry->at.toMSecsSinceEpoch(), 1700000000123);
        QVERIFY(!reader.isStale(QStringLiteral("demo@guest/x"), kPolicy));
    }

    void ageBoundaries_data()
    {
        QTest::addColumn<CachePolicy>("policy");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<bool>("stale");
        // The two limits are tested differently at the edge: an entry is stale when its age is at
        // least staleAfter, but dropped only when its age is greater than maxAge. So 10000 ms is
        // already stale and 60000 ms is still returned.
        QTest::newRow("new") << kPolicy << qint64(0) << true << false;
        QTest::newRow("just before staleAfter") << kPolicy << qint64(9999) << true << false;
        QTest::newRow("exactly staleAfter is stale") << kPolicy << qint64(10000) << true << true;
        QTest::newRow("exactly maxAge is still returned") << kPolicy << qint64(60000) << true << true;
        QTest::newRow("beyond maxAge") << kPolicy << qint64(60001) << false << true;
        QTest::newRow("staleAfter 0: stale at once") << CachePolicy{0s, 60s} << qint64(0) << true << true;
        // The age is exactly the 90 days of maxAge, 7776000000 ms, so the entry is still returned.
        // It is not stale, as staleAfter is 3650 days. The number needs 64 bits, hence the LL.
        QTest::newRow("staleAfter beyond maxAge: never stale while shown")
            << CachePolicy{3650 * 24h, 90 * 24h} << qint64(90LL * 86400 * 1000) << true << false;
    }

    void ageBoundaries()
    {
        QFETCH(CachePolicy, policy);
        QFETCH(qint64, ageMs);
        QFETCH(bool, returned);
        QFETCH(bool, stale);
        SwrStore store(root(), clock_.fn(), quietLimits());
        store.put(QStringLiteral("s@g/k"), Json("v"));
        clock_.advance(std::chrono::milliseconds(ageMs));
        QCOMPARE(bool(store.peek(QStringLiteral("s@g/k"), policy)), returned);
        QCOMPARE(store.isStale(QStringLiteral("s@g/k"), policy), stale);
    }

    void readReturnsUpToThirtyDaysAndLargeFiles_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("returned");
        // 30 days are 30 * 86400 * 1000 = 2592000000 ms. The limit itself is still returned and
        // one millisecond more is not.
        QTest::newRow("30 days") << qint64(2592000000) << true;
        QTest::newRow("30 days and 1 ms") << qint64(2592000001) << false;
    }

    void readReturnsUpToThirtyDaysAndLargeFiles()
    {
        QFETCH(qint64, ageMs);
        QFETCH(bool, returned);
        SwrLimits limits = quietLimits();
        // The value alone has 500 characters, so its file is well above this limit. A separate
        // writer makes the file, so the store under test does not have the entry in memory.
        limits.maxPeekFileBytes = 100;
        {
            SwrStore writer(root(), clock_.fn(), limits);
            writer.put(QStringLiteral("s@g/library"), Json(std::string(500, 'x')));
        }
        clock_.advance(std::chrono::milliseconds(ageMs));
        SwrStore store(root(), clock_.fn(), limits);
        // The policy allows 3650 days, so age cannot be the reason for this miss. read, called
        // next, takes no policy and is bound by the 30 days alone.
        QVERIFY(!store.peek(QStringLiteral("s@g/library"), {0s, 3650 * 24h}));  // above peek's length limit
        const CacheEntryPtr entry = waitTask(store.read(QStringLiteral("s@g/library")));
        QCOMPARE(bool(entry), returned);
        if (entry) QCOMPARE(entry->data.get<std::string>().size(), std::size_t(500));
    }

    void foreignOrBrokenFilesReadAsMissesAndStay_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("other version") << QByteArray("{\"v\":2,\"key\":\"s@g/k\",\"at\":1700000000123,\"data\":1}");
        // The key inside the file is compared with the key asked for, so a file found under the
        // right name is still not taken as the answer when it belongs to another key.
        QTest::newRow("other key with the same file name")
            << QByteArray("{\"v\":1,\"key\":\"s@g/other\",\"at\":1700000000123,\"data\":1}");
        QTest::newRow("at not an integer") << QByteArray("{\"v\":1,\"key\":\"s@g/k\",\"at\":1.5,\"data\":1}");
        QTest::newRow("not JSON") << QByteArray("{\"v\":1,");
        QTest::newRow("not an object") << QByteArray("[1]");
    }

    void foreignOrBrokenFilesReadAsMissesAndStay()
    {
        QFETCH(QByteArray, content);
        SwrStore store(root(), clock_.fn(), quietLimits());
        // The rows are written to the very path the store uses for s@g/k, so each miss below comes
        // from the content and not from a file that was not found.
        const QString path = store.filePath(QStringLiteral("s@g/k"));
        writeBytes(path, content);

        QVERIFY(!store.peek(QStringLiteral("s@g/k"), kPolicy));
        QVERIFY(!waitTask(store.read(QStringLiteral("s@g/k"))));
        QCOMPARE(fileBytes(path), content);

        store.put(QStringLiteral("s@g/k"), Json(7));  // the next write replaces it
        settle(store);
        QVERIFY(fileBytes(path).contains("\"key\":\"s@g/k\""));
    }

    void fetchRunsOneLoadPerKey()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        QSignalSpy changed(&store, &SwrStore::changed);
        auto gate = std::make_shared<cache::SharedResult<Json>>();
        int calls = 0;
        auto first = outcomeOf(store.fetch(QStringLiteral("s@g/k"), gatedLoader(gate, &calls)));
        auto second = outcomeOf(store.fetch(QStringLiteral("s@g/k"), gatedLoader(gate, &calls)));
        QCOMPARE(calls, 0);  // the loader runs on a later turn
        // No entry exists yet, so a load is due and the call returns true, but it joins the one
        // already pending: the counter reaches 1 and stays there. Three callers, one load.
        QVERIFY(store.revalidate(QStringLiteral("s@g/k"), kPolicy, gatedLoader(gate, &calls)));
        QTRY_COMPARE(calls, 1);

        gate->resolve(Json{{"n", 1}});
        QCOMPARE(dumped(waitTask(first).value), QStringLiteral("{\"n\":1}"));
        QCOMPARE(dumped(waitTask(second).value), QStringLiteral("{\"n\":1}"));
        QCOMPARE(calls, 1);
        // The value is stored once for all callers, so there is one announcement and not one per
        // fetch.
        QCOMPARE(changed.count(), 1);
        QVERIFY(store.peek(QStringLiteral("s@g/k"), kPolicy));
        QVERIFY(!store.revalidate(QStringLiteral("s@g/k"), kPolicy, gatedLoader(gate, &calls)));  // fresh now
    }

    void aRefreshThatChangesNothingIsNotAnnounced()
    {
        // Stale at once: every revalidation fetches.
        const CachePolicy staleAtOnce{0s, 60s};
        SwrStore store(root(), clock_.fn(), quietLimits());
        QSignalSpy changed(&store, &SwrStore::changed);
        int calls = 0;
        const auto answer = [&calls](const Json& value) {
            // The gate is resolved before the loader ever runs, so these loads finish without any
            // further step by the test.
            auto gate = std::make_shared<cache::SharedResult<Json>>();
            gate->resolve(value);
            return gatedLoader(gate, &calls);
        };
        store.put(QStringLiteral("s@g/k"), Json{{"n", 1}});
        QCOMPARE(changed.count(), 1);
        // Moves the time away from that of the put. Otherwise the check of the entry's time below
        // would hold even if the refresh had stored nothing.
        clock_.advance(5s);

        QVERIFY(store.revalidate(QStringLiteral("s@g/k"), staleAtOnce, answer(Json{{"n", 1}})));
        QTRY_COMPARE(calls, 1);
        QTRY_VERIFY(!store.revalidate(QStringLiteral("s@g/k"), {10s, 60s}, answer(Json{{"n", 1}})));
        // Stored afresh (fresh for the longer policy above), not announced.
        QCOMPARE(store.peek(QStringLiteral("s@g/k"), staleAtOnce)->at, clock_.fn()());
        // Still the one signal from the put: the refresh brought equal data, so only the time of
        // the entry changed.
        QCOMPARE(changed.count(), 1);

        // New data is announced.
        QVERIFY(store.revalidate(QStringLiteral("s@g/k"), staleAtOnce, answer(Json{{"n", 2}})));
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(dumped(store.peek(QStringLiteral("s@g/k"), staleAtOnce)->data), QStringLiteral("{\"n\":2}"));
    }

    void callersShareAFailure()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        auto gate = std::make_shared<cache::SharedResult<Json>>();
        int calls = 0;
        auto first = outcomeOf(store.fetch(QStringLiteral("s@g/k"), gatedLoader(gate, &calls)));
        auto second = outcomeOf(store.fetch(QStringLiteral("s@g/k"), gatedLoader(gate, &calls)));
        QTRY_COMPARE(calls, 1);
        // One failure of the one load reaches both waiting callers with the same text, and nothing
        // is stored for the key.
        gate->fail(std::make_exception_ptr(StateError(QStringLiteral("offline"))));
        QCOMPARE(waitTask(first).error, QStringLiteral("Bad state: offline"));
        QCOMPARE(waitTask(second).error, QStringLiteral("Bad state: offline"));
        QVERIFY(!store.peek(QStringLiteral("s@g/k"), kPolicy));
    }

    void backoffDoublesFromFiveToThreeHundredSeconds()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        const QString key = QStringLiteral("s@g/k");
        int calls = 0;
        const SwrStore::Loader loader = [&calls] { return failing(&calls); };
        // The wait doubles with each failure in a row: 5, 10, 20, 40, 80, 160. The next step would
        // be 320 and is cut to 300, where it stays.
        const QList<int> waits = {5, 10, 20, 40, 80, 160, 300, 300, 300};
        QVERIFY(store.revalidate(key, kPolicy, loader));
        for (int i = 0; i < waits.size(); ++i) {
            // The loader runs on a later turn, so the test waits for load i + 1 before it moves
            // the clock; the wait below is measured from that reading.
            QTRY_COMPARE(calls, i + 1);
            // Checks both sides of the limit. After the second failure, for example, a
            // revalidation at 9.999 s is refused and one at 10 s starts the third load, which
            // fails in turn and sets up the next round.
            clock_.advance(std::chrono::seconds(waits[i]) - 1ms);
            QVERIFY2(!store.revalidate(key, kPolicy, loader), qPrintable(QStringLiteral("failure %1").arg(i + 1)));
            clock_.advance(1ms);
            QVERIFY2(store.revalidate(key, kPolicy, loader), qPrintable(QStringLiteral("failure %1").arg(i + 1)));
        }
    }

    void fetchIgnoresTheBackoffAndSuccessEndsIt()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        const QString key = QStringLiteral("s@g/k");
        int calls = 0;
        QCOMPARE(waitTask(outcomeOf(store.fetch(key, [&calls] { return failing(&calls); }))).error,
                 QStringLiteral("Bad state: offline"));
        // No time has passed since the failure, so revalidate declines although there is no entry.
        // The explicit fetch below loads all the same, which takes the counter to 2.
        QVERIFY(!store.revalidate(key, kPolicy, [&calls] { return failing(&calls); }));

        auto gate = std::make_shared<cache::SharedResult<Json>>();
        auto fetched = outcomeOf(store.fetch(key, gatedLoader(gate, &calls)));
        QTRY_COMPARE(calls, 2);
        gate->resolve(Json(1));
        QCOMPARE(dumped(waitTask(fetched).value), QStringLiteral("1"));

        clock_.advance(10s);  // stale, and no back-off left
        QVERIFY(store.revalidate(key, kPolicy, gatedLoader(gate, &calls)));
    }

    void changesDuringAFetchKeepItsValueOutOfTheStore_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("loaderFails");
        // Three kinds of change times two outcomes of the loader give six rows.
        for (const char* change : {"put", "invalidate", "clear"}) {
            QTest::addRow("%s, loader succeeds", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, loader fails", change) << QString::fromLatin1(change) << true;
        }
    }

    void changesDuringAFetchKeepItsValueOutOfTheStore()
    {
        QFETCH(QString, change);
        QFETCH(bool, loaderFails);
        SwrStore store(root(), clock_.fn(), quietLimits());
        const QString key = QStringLiteral("s@g/k");
        auto gate = std::make_shared<cache::SharedResult<Json>>();
        int calls = 0;
        auto fetched = outcomeOf(store.fetch(key, gatedLoader(gate, &calls)));
        // The loader has to be running before the change is made; the test is about a change that
        // falls between the start of a load and its answer.
        QTRY_COMPARE(calls, 1);

        if (change == QLatin1String("put"))
            store.put(key, Json("put"));
        else if (change == QLatin1String("invalidate"))
            store.invalidate(QStringLiteral("s@g/"));
        else
            waitTask(store.clear());

        if (loaderFails)
            gate->fail(std::make_exception_ptr(StateError(QStringLiteral("offline"))));
        else
            gate->resolve(Json("loaded"));
        // A failed load leaves the value at its default, which dumps as null; a successful one
        // still hands "loaded" to its caller even though the store does not keep it.
        const Outcome outcome = waitTask(fetched);
        QCOMPARE(dumped(outcome.value),
                 loaderFails ? QStringLiteral("null") : QStringLiteral("\"loaded\""));  // the callers still get it
        settle(store);

        const CacheEntryPtr entry = store.peek(key, kPolicy);
        // After a put, the newer value has to survive both in memory and in the file. After
        // invalidate or clear, the late answer must not bring the key back in either place.
        if (change == QLatin1String("put")) {
            QVERIFY(entry);
            QCOMPARE(dumped(entry->data), QStringLiteral("\"put\""));
            QVERIFY(fileBytes(store.filePath(key)).contains("\"data\":\"put\""));
        } else {
            QVERIFY(!entry);
            QVERIFY(!QFile::exists(store.filePath(key)));
        }
        // No back-off was recorded for the failure.
        clock_.advance(10s);
        QVERIFY(store.revalidate(key, kPolicy, gatedLoader(gate, &calls)));
    }

    void invalidateDropsKeysByPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QStringList>("announced");
        // The prefix is matched as plain text and not by path segments, so playlist/12 also drops
        // playlist/123. The remaining list has to be sorted, as the test sorts what it finds on
        // disk.
        QTest::newRow("whole key drops longer keys too")
            << "demo@guest/en/playlist/12"
            << QStringList{"demo@acct/en/x", "demo@guest/en/album/1", "demo@guest/en/artist/9", "other@guest/en/y"}
            << QStringList{"demo@guest/en/playlist/12", "demo@guest/en/playlist/123"};
        // This prefix ends before the slash, so it reaches across two namespace folders,
        // demo@guest and demo@acct.
        QTest::newRow("source prefix drops every account")
            << "demo@" << QStringList{"other@guest/en/y"}
            << QStringList{"demo@guest/en/playlist/12", "demo@guest/en/playlist/123", "demo@guest/en/album/1",
                           "demo@acct/en/x"};
        // artist/9 is missing from both lists: its file is deleted, but this store never had the
        // entry in memory and so does not announce it.
        QTest::newRow("namespace folder")
            << "demo@guest/" << QStringList{"demo@acct/en/x", "other@guest/en/y"}
            << QStringList{"demo@guest/en/playlist/12", "demo@guest/en/playlist/123", "demo@guest/en/album/1"};
    }

    void invalidateDropsKeysByPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, remaining);
        QFETCH(QStringList, announced);
        const QStringList allKeys = {"demo@guest/en/playlist/12",
                                     "demo@guest/en/playlist/123",
                                     "demo@guest/en/album/1",
                                     "demo@guest/en/artist/9",
                                     "demo@acct/en/x",
                                     "other@guest/en/y"};
        {
            // A key that only the disk knows of.
            SwrStore other(root(), clock_.fn(), quietLimits());
            other.put(QStringLiteral("demo@guest/en/artist/9"), Json(9));
        }
        SwrStore store(root(), clock_.fn(), quietLimits());
        for (const char* key : {"demo@guest/en/playlist/12", "demo@guest/en/playlist/123", "demo@guest/en/album/1",
                                "demo@acct/en/x", "other@guest/en/y"})
            store.put(QString::fromLatin1(key), Json(key));
        // Created after the puts, so that it records only what invalidate announces.
        QSignalSpy changed(&store, &SwrStore::changed);

        store.invalidate(prefix);
        QStringList changedKeys;
        // Read straight after the call with no turn of the event loop, so the signals have to come
        // from within invalidate. The comparison includes their order, which is that of the puts.
        for (const auto& args : changed) changedKeys.append(args.at(0).toString());
        QCOMPARE(changedKeys, announced);
        for (const QString& key : allKeys) {
            // Until the files are gone, reading them would bring dropped keys back.
            if (!remaining.contains(key)) QVERIFY2(!store.peek(key, kPolicy), qPrintable(key));
        }
        settle(store);

        // A new store has nothing in memory, so what it can peek is what is left on disk, artist/9
        // included.
        SwrStore fresh(root(), clock_.fn(), quietLimits());
        QStringList onDisk;
        for (const QString& key : allKeys) {
            if (fresh.peek(key, kPolicy)) onDisk.append(key);
        }
        onDisk.sort();
        QCOMPARE(onDisk, remaining);
        QVERIFY(!filesBelow(root()).join(QLatin1Char(' ')).contains(QLatin1String(".tmp")));
    }

    void clearAnnouncesEveryKeyAfterTheFolderIsGone()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        store.put(QStringLiteral("b@g/1"), Json(1));
        store.put(QStringLiteral("a@g/2"), Json(2));
        QStringList announced;
        bool folderGone = true;
        connect(&store, &SwrStore::changed, this, [&](const QString& key) {
            announced.append(key);
            // Starts true and can only turn false, so one signal sent while the folder still
            // exists fails the test. That no signals at all would leave it true is covered by the
            // comparison of the announced keys.
            folderGone = folderGone && !QFileInfo::exists(root());
        });
        waitTask(store.clear());
        // The order is that of the puts, not the alphabet.
        QCOMPARE(announced, (QStringList{"b@g/1", "a@g/2"}));
        QVERIFY(folderGone);
        settle(store);
        // The writes queued by the two puts must not create the folder again once clear is done. A
        // folder that does not exist has size 0.
        QVERIFY(!QFileInfo::exists(root()));
        QCOMPARE(waitTask(store.size()), qint64(0));
    }

    void trimDeletesLeastRecentlyUsedFilesDownToNinetyPercent()
    {
        SwrLimits limits;
        limits.maxBytes = 1000;
        limits.trimDelay = 20ms;
        // New files get their modification time from the system clock, so the fake clock is set to
        // the present to keep both on one scale.
        clock_.now = QDateTime::currentDateTime();
        {
            SwrStore writer(root(), clock_.fn(), quietLimits());
            for (int i = 0; i < 8; ++i) writer.put(QStringLiteral("s@g/%1").arg(i), Json(std::string(150, 'a' + i)));
        }
        // Oldest first: key 0 was written longest ago.
        SwrStore probe(root(), clock_.fn(), quietLimits());
        // Sets the times explicitly, one second apart from 100 s to 93 s ago. The files were
        // written too close together to rely on their own times for the order.
        for (int i = 0; i < 8; ++i)
            setModified(probe.filePath(QStringLiteral("s@g/%1").arg(i)), clock_.now.addSecs(-100 + i));
        const qint64 fileSize = QFileInfo(probe.filePath(QStringLiteral("s@g/0"))).size();
        QCOMPARE(fileSize, qint64(200));

        SwrStore store(root(), clock_.fn(), limits);
        // Moves key 0 from the oldest place to a recent one, so key 1 is now the first to go.
        QVERIFY(store.peek(QStringLiteral("s@g/0"), kPolicy));  // reading from disk counts as use
        // Eight files of 200 bytes and this one of 53 make 1653 bytes, above the limit of 1000.
        // The trim aims at 900: without keys 1, 2 and 3 there are still 1053 bytes, without key 4
        // there are 853, so it stops there.
        store.put(QStringLiteral("s@g/new"), Json("n"));        // the trim follows this write
        settle(store);
        // The trim starts only after its delay of 20 ms in real time, so settling once is not
        // enough. Key 1 is the oldest file, and its disappearance shows that the trim has begun.
        QTRY_VERIFY(!QFile::exists(probe.filePath(QStringLiteral("s@g/1"))));
        // The trim deletes its files one after another in one disk job.
        settle(store);

        QStringList kept;
        for (const char* key : {"s@g/0", "s@g/1", "s@g/2", "s@g/3", "s@g/4", "s@g/5", "s@g/6", "s@g/7", "s@g/new"})
            if (QFile::exists(probe.filePath(key))) kept.append(key);
        QCOMPARE(kept, (QStringList{"s@g/0", "s@g/5", "s@g/6", "s@g/7", "s@g/new"}));
        const qint64 total = waitTask(store.size());
        QVERIFY2(total <= 900, qPrintable(QString::number(total)));
    }

    // Beyond its memory budget the store keeps the entries used last, and
    // any used within the hold; the others are answered from their files
    // (rewritten here behind the store's back, which shows where an answer
    // came from).
    void entriesBeyondTheMemoryBudgetAreAnsweredFromTheirFiles_data()
    {
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<bool>("readOnTheDiskThread");
        // With the 50 bytes around the value the files have 150 and 450 bytes, below and above the
        // 300 that peek may read in the call.
        QTest::newRow("short files read at once") << 100 << false;
        QTest::newRow("long files read on the disk thread, then announced") << 400 << true;
    }

    void entriesBeyondTheMemoryBudgetAreAnsweredFromTheirFiles()
    {
        QFETCH(int, valueLength);
        QFETCH(bool, readOnTheDiskThread);
        const auto key = [](int i) { return QStringLiteral("s@g/%1").arg(i); };
        const auto held = [&](int i) { return std::string(valueLength, char('a' + i)); };
        const std::string fromDisk(valueLength, 'z');
        // {"v":1,"key":"s@g/0","at":1700000000123,"data":"<value>"}
        const qint64 fileLength = 50 + valueLength;
        SwrLimits limits = quietLimits();
        limits.maxPeekFileBytes = 300;
        // Room for three entries of this size, while five are put, so that the hold and the budget
        // disagree.
        limits.maxMemoryBytes = 3 * fileLength;
        limits.holdUsed = 10s;
        SwrStore store(root(), clock_.fn(), limits);
        for (int i = 0; i < 5; ++i) store.put(key(i), Json(held(i)));
        // The store's own writes have to be finished before the files are replaced, or a late
        // write would put the original text back.
        settle(store);
        QCOMPARE(QFileInfo(store.filePath(key(0))).size(), fileLength);
        for (int i = 0; i < 5; ++i) {
            writeBytes(store.filePath(key(i)), QByteArray("{\"v\":1,\"key\":\"s@g/") + QByteArray::number(i) +
                                                   "\",\"at\":1700000000123,\"data\":\"" +
                                                   QByteArray(valueLength, 'z') + "\"}");
        }
        // Used within the hold: all five stay, beyond the budget.
        QCOMPARE(store.peek(key(0), kPolicy)->data.get<std::string>(), held(0));

        // The hold of 10 s is over for the first five entries. The next put makes six, and the
        // budget keeps the three used last: in the order of use 1, 2, 3, 4, 0, 5 these are 4, 0
        // and 5.
        clock_.advance(11s);
        store.put(key(5), Json(held(5)));
        settle(store);
        // Kept: the three used last (0 was peeked after 4).
        for (int i : {0, 4, 5}) {
            const CacheEntryPtr kept = store.peek(key(i), kPolicy);
            QVERIFY2(kept, qPrintable(key(i)));
            QCOMPARE(kept->data.get<std::string>(), held(i));
        }
        QSignalSpy changed(&store, &SwrStore::changed);
        // The short file is read within this call. For the long one peek returns nothing yet and
        // has the file read on the disk thread; the changed signal then tells that a second peek
        // will find it.
        CacheEntryPtr dropped = store.peek(key(1), kPolicy);
        QCOMPARE(bool(dropped), !readOnTheDiskThread);
        if (readOnTheDiskThread) {
            QTRY_COMPARE(changed.count(), 1);
            QCOMPARE(changed.at(0).at(0).toString(), key(1));
            dropped = store.peek(key(1), kPolicy);
            QVERIFY(dropped);
        }
        QCOMPARE(dropped->data.get<std::string>(), fromDisk);
        // Key 2 was dropped from memory as well. read delivers the file's value for both lengths,
        // as the limit on peek does not bind it.
        const CacheEntryPtr read = waitTask(store.read(key(2)));
        QVERIFY(read);
        QCOMPARE(read->data.get<std::string>(), fromDisk);
    }

    // Reading a file, measuring the folder and trimming it happen on the
    // disk thread: none of them is done by the time the call returns.
    void diskWorkIsNotDoneInTheCall()
    {
        {
            SwrStore writer(root(), clock_.fn(), quietLimits());
            writer.put(QStringLiteral("s@g/a"), Json(std::string(150, 'a')));
            writer.put(QStringLiteral("s@g/b"), Json(std::string(150, 'b')));
        }
        SwrLimits limits = quietLimits();
        limits.maxBytes = 300;
        SwrStore store(root(), clock_.fn(), limits);

        // The hold is declared after the store and so is destroyed first. The other way round, the
        // store could wait for a thread that is still blocked.
        std::unique_ptr<DiskHold> held = holdDisk(store);
        QCoro::Task<CacheEntryPtr> reading = store.read(QStringLiteral("s@g/a"));
        QVERIFY(!reading.isReady());
        held->release();
        const CacheEntryPtr entry = waitTask(std::move(reading));
        QVERIFY(entry);
        QCOMPARE(entry->data.get<std::string>(), std::string(150, 'a'));

        // The assignment destroys the previous hold, which has already been released, so only the
        // new one counts.
        held = holdDisk(store);
        QCoro::Task<qint64> measuring = store.size();
        QVERIFY(!measuring.isReady());
        held->release();
        QCOMPARE(waitTask(std::move(measuring)), qint64(400));

        held = holdDisk(store);
        QCoro::Task<void> trimming = store.trim();
        QVERIFY(!trimming.isReady());
        held->release();
        waitTask(std::move(trimming));
        // Before the trim there are two files of 200 bytes each. The limit of 300 gives a target
        // of 270, so one file has to go and 200 bytes remain. With the trim delay at one hour,
        // only the explicit call can have done this.
        QCOMPARE(waitTask(store.size()), qint64(200));
    }

    void writeFailuresAreLoggedAndLeaveNoTemporaryFile()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        // A plain file takes the name of the namespace folder, so the folder for s@g/k cannot be
        // created and the write has to fail.
        writeBytes(root() + QStringLiteral("/s@g"), "a file where the folder belongs");
        // Has to be set up before the message appears. Qt Test also fails the function if the
        // expected warning never comes, so this checks that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^swr write: .*s@g")));
        store.put(QStringLiteral("s@g/k"), Json(1));
        settle(store);
        QCOMPARE(dumped(store.peek(QStringLiteral("s@g/k"), kPolicy)->data),
                 QStringLiteral("1"));  // memory has it all the same
        QCOMPARE(filesBelow(root()), QStringList{"s@g"});
    }

    void decodedValueIsKeptPerDecoder()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        store.put(QStringLiteral("s@g/k"), Json{{"name", "Ann"}, {"x", 1}});
        const CacheEntryPtr entry = store.peek(QStringLiteral("s@g/k"), kPolicy);
        decodeCalls = 0;
        QCOMPARE(entry->value(&firstName), QStringLiteral("Ann"));
        QCOMPARE(entry->value(&firstName), QStringLiteral("Ann"));
        QCOMPARE(decodeCalls, 1);
        // A different decoder does not get the string kept for firstName but decodes for itself,
        // which brings the count to 2.
        QCOMPARE(entry->value(&countKeys), 2);
        QCOMPARE(decodeCalls, 2);

        store.put(QStringLiteral("s@g/list"), Json::array({1}));
        const CacheEntryPtr list = store.peek(QStringLiteral("s@g/list"), kPolicy);
        QCOMPARE(list->value(&countKeys), 1);
        QVERIFY_THROWS_EXCEPTION(StateError, list->value(&firstName));
        QCOMPARE(list->value(&countKeys), 1);  // the failed decoder left the memo alone
        // Two from before, one for the first countKeys and one for the firstName that threw. The
        // second countKeys was answered from the kept value and adds nothing.
        QCOMPARE(decodeCalls, 4);
    }

    // A fetch given a decoder decodes its value on a worker thread; every
    // caller gets the one entry, which is the one stored, and reading its
    // value decodes nothing again. A value the decoder refuses is stored and
    // written all the same; reading it reports the error.
    void aFetchDecodesItsValueOnceOffTheMainLoop_data()
    {
        QTest::addColumn<QByteArray>("loaded");
        QTest::newRow("decodable") << QByteArray(R"({"name":"Ann"})");
        QTest::newRow("refused by the decoder") << QByteArray("[1]");
    }

    void aFetchDecodesItsValueOnceOffTheMainLoop()
    {
        QFETCH(QByteArray, loaded);
        SwrStore store(root(), clock_.fn(), quietLimits());
        const QString key = QStringLiteral("s@g/k");
        auto gate = std::make_shared<cache::SharedResult<Json>>();
        int calls = 0;
        watchedCalls = 0;
        watchedOffMain = false;
        auto first = store.fetchEntry(key, gatedLoader(gate, &calls), CacheDecoder::of(&watchedName));
        auto second = store.fetchEntry(key, gatedLoader(gate, &calls), CacheDecoder::of(&watchedName));
        QTRY_COMPARE(calls, 1);
        // The rows are compact JSON, so the data part of the file can be compared with the loaded
        // bytes below.
        gate->resolve(json::parse(loaded));
        const CacheEntryPtr a = waitTask(first);
        const CacheEntryPtr b = waitTask(second);
        QVERIFY(a);
        // Compares pointers, not contents: both callers and the later peek share one entry, and
        // with it the value already decoded.
        QVERIFY(b == a);
        QVERIFY(store.peek(key, kPolicy) == a);
        // One call for two fetches, in the refused case too, since watchedName counts before it
        // checks the type.
        QCOMPARE(watchedCalls.load(), 1);
        QVERIFY(watchedOffMain);
        if (json::parse(loaded).is_object()) {
            QCOMPARE(a->value(&watchedName), QStringLiteral("Ann"));
            QCOMPARE(watchedCalls.load(), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(StateError, a->value(&watchedName));
        }
        settle(store);
        QCOMPARE(fileBytes(store.filePath(key)),
                 QByteArray(R"({"v":1,"key":"s@g/k","at":1700000000123,"data":)") + loaded + '}');
    }

    // A fetch that has not started its loader when the store goes (or is
    // disposed) ends there: its callers get the failure, the loader never
    // runs and nothing the loader holds is kept alive.
    void fetchesWaitingForTheirTurnEndWithTheStore_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("store destroyed") << true;
        QTest::newRow("store disposed") << false;
    }
    void fetchesWaitingForTheirTurnEndWithTheStore()
    {
        QFETCH(bool, destroy);
        auto store = std::make_unique<SwrStore>(root(), clock_.fn(), quietLimits());
        auto held = std::make_shared<int>(0);
        // Taken before held is moved into the loader. From then on the loader is the sole owner,
        // so the weak pointer expires exactly when the last copy of the loader is gone.
        const std::weak_ptr<int> watch = held;
        int calls = 0;
        auto fetched = outcomeOf(store->fetch(QStringLiteral("s@g/k"), [held = std::move(held), &calls] {
            ++calls;
            // The inner lambda captures nothing, so its coroutine does not depend on the lambda
            // object, which is gone after this statement.
            return []() -> QCoro::Task<Json> { co_return Json(1); }();
        }));
        // No turn of the event loop lies between the fetch and this point, so the loader cannot
        // have started.
        if (destroy)
            store.reset();
        else
            store->dispose();
        QCOMPARE(waitTask(fetched).error, QStringLiteral("Bad state: the cache store was closed"));
        QCOMPARE(calls, 0);
        // In the disposed row the store object still exists, so this shows that dispose itself
        // lets go of the waiting loader.
        QVERIFY(watch.expired());
    }

    void disposeEndsTheChangeStream()
    {
        SwrStore store(root(), clock_.fn(), quietLimits());
        QSignalSpy changed(&store, &SwrStore::changed);
        store.put(QStringLiteral("s@g/1"), Json(1));
        store.dispose();
        // Checked without settling first: dispose returns only after the queued write is done. The
        // put after it is not announced, so the count stays at 1.
        QVERIFY(QFile::exists(store.filePath(QStringLiteral("s@g/1"))));  // queued writes are done
        store.put(QStringLiteral("s@g/2"), Json(2));
        QCOMPARE(changed.count(), 1);
    }
};

// Provides a QCoreApplication without a GUI. The waits need its event loop, and watchedName
// compares its thread with the one it runs on. As the class is defined in a .cpp file, its moc
// output has to be included after it.
QTEST_GUILESS_MAIN(TestSwr)
#include "tst_swr.moc"
