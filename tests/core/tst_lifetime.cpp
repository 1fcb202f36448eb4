// The lifetime guard: a coroutine ends once its owner is destroyed (or
// disposed), its awaiting callers get Ended, and the frames of the whole chain
// are freed.
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>

#include "core/async.h"
#include "core/lifetime.h"
#include "core/shutdown_work.h"
#include "support/gate.h"

using namespace std::chrono_literals;

namespace {

class Owner : public QObject {
    Q_OBJECT

public:
    bool disposed() const { return disposed_; }
    void dispose() { disposed_ = true; }

private:
    bool disposed_ = false;
};

struct Counts {
    int frames = 0;  // coroutine frames alive
    int pastGuard = 0;
    bool failureCaught = false;
    bool ended = false;
    bool outerDone = false;
    std::optional<int> result;
};

// Lives in a coroutine frame and counts it.
class CountedFrame {
public:
    explicit CountedFrame(int* frames) : frames_(frames) { ++*frames_; }
    ~CountedFrame() { --*frames_; }
    CountedFrame(const CountedFrame&) = delete;
    CountedFrame& operator=(const CountedFrame&) = delete;

private:
    int* frames_;
};

lifetime::Guard<Owner> guardOf(Owner* owner, bool watchDisposed)
{
    return watchDisposed ? lifetime::Guard(owner, &Owner::disposed) : lifetime::Guard(owner);
}

// Owned by `owner`: waits at the gate, then goes on only while the owner lives.
QCoro::Task<int> child(Owner* owner, bool watchDisposed, Gate* gate, Counts* counts)
{
    const CountedFrame frame(&counts->frames);
    const lifetime::Guard<Owner> alive = guardOf(owner, watchDisposed);
    QCoro::Task<void> wait = gate->pass();
    co_await std::move(wait);
    co_await alive;
    ++counts->pastGuard;
    co_return 42;
}

// Awaits the child inside a handler of failures, which must let Ended through.
QCoro::Task<int> middle(Owner* owner, bool watchDisposed, Gate* gate, Counts* counts)
{
    const CountedFrame frame(&counts->frames);
    try {
        QCoro::Task<int> task = child(owner, watchDisposed, gate, counts);
        const int value = co_await std::move(task);
        co_return value;
    } catch (const std::exception&) {
        counts->failureCaught = true;
    }
    co_return -1;
}

QCoro::Task<void> outer(Owner* owner, bool watchDisposed, Gate* gate, Counts* counts)
{
    const CountedFrame frame(&counts->frames);
    try {
        QCoro::Task<int> task = middle(owner, watchDisposed, gate, counts);
        counts->result = co_await std::move(task);
    } catch (const lifetime::Ended&) {
        counts->ended = true;
    }
    counts->outerDone = true;
}

// Ends with its owner, with nobody catching Ended on the way.
QCoro::Task<void> endsAtGate(Owner* owner, Gate* gate, Counts* counts)
{
    QCoro::Task<int> task = child(owner, true, gate, counts);
    counts->result = co_await std::move(task);
}

}  // namespace

class TestLifetime : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Ended is an ending, not a failure: nothing is logged for it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void chainEndsWithItsOwner_data()
    {
        QTest::addColumn<QString>("fate");  // what happens to the owner while the child waits
        QTest::addColumn<bool>("watchDisposed");
        QTest::addColumn<bool>("ends");

        QTest::newRow("lives: the result passes through") << "lives" << true << false;
        QTest::newRow("destroyed while the child waits") << "destroyed" << false << true;
        QTest::newRow("destroyed, disposed also watched") << "destroyed" << true << true;
        QTest::newRow("disposed while the child waits") << "disposed" << true << true;
        QTest::newRow("disposed, only destruction watched") << "disposed" << false << false;
        QTest::newRow("disposed before the start: ends without waiting") << "disposedFirst" << true << true;
    }

    void chainEndsWithItsOwner()
    {
        QFETCH(QString, fate);
        QFETCH(bool, watchDisposed);
        QFETCH(bool, ends);

        auto owner = std::make_unique<Owner>();
        Gate gate;
        gate.closed = fate != QLatin1String("disposedFirst");
        if (!gate.closed) owner->dispose();
        Counts counts;
        async::start(outer(owner.get(), watchDisposed, &gate, &counts), QStringLiteral("test: "));
        if (gate.closed) {
            QCOMPARE(gate.waiting(), 1);
            QCOMPARE(counts.frames, 3);
            QVERIFY(!counts.outerDone);
            if (fate == QLatin1String("destroyed")) owner.reset();
            if (fate == QLatin1String("disposed")) owner->dispose();
            gate.open();
        }

        QTRY_VERIFY(counts.outerDone);  // the awaiting callers are not left waiting
        QCOMPARE(counts.ended, ends);
        QCOMPARE(counts.result, ends ? std::nullopt : std::optional<int>(42));
        QCOMPARE(counts.pastGuard, ends ? 0 : 1);
        QVERIFY(!counts.failureCaught);  // not taken for a failure on the way
        QCOMPARE(counts.frames, 0);      // every frame of the chain was freed
    }

    void endedIsQuietAtTheDetachedBoundaries()
    {
        auto owner = std::make_unique<Owner>();
        Gate gate;
        gate.closed = true;
        Counts counts;
        async::start(endsAtGate(owner.get(), &gate, &counts), QStringLiteral("test: "));
        shutdown_work::hold(endsAtGate(owner.get(), &gate, &counts), QStringLiteral("test: "));
        QCOMPARE(counts.frames, 2);
        QCOMPARE(shutdown_work::pending(), 1);
        owner.reset();
        gate.open();
        QVERIFY(shutdown_work::drain(30s));
        QTRY_COMPARE(counts.frames, 0);
        QVERIFY(!counts.result);
    }

    void readsAsBoolWhereNothingIsAwaited()
    {
        auto owner = std::make_unique<Owner>();
        const lifetime::Guard exists(owner.get());
        const lifetime::Guard alive(owner.get(), &Owner::disposed);
        QVERIFY(exists && alive);
        owner->dispose();
        QVERIFY(exists);
        QVERIFY(!alive);
        owner.reset();
        QVERIFY(!exists);
        QVERIFY(!alive);
    }
};

QTEST_GUILESS_MAIN(TestLifetime)
#include "tst_lifetime.moc"
