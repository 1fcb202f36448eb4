/*
 * Checks the source registry and the default operations of Source by registering small in-memory
 * ClosingSource objects and running their coroutines to the end with waitTask(). Calls go from a
 * test through Sources to the source that a track or id names. Outcomes come back as values, as
 * SourceError exceptions, or as lines in a QStringList that records the order of the closes.
 * Sleeps of a few milliseconds keep tasks open, so a test can change or destroy the registry while
 * one is running. The text tests also depend on the current l10n table, which is set again before
 * each test function.
 */
#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>

#include "l10n/l10n.h"
#include "music/source.h"
#include "support/task_wait.h"

using namespace std::chrono_literals;

namespace {

// A source with only the required operations; it records its close() calls
// into a shared log and can be told to close slowly or fail its close.
class ClosingSource : public Source {
public:
    // The log is borrowed, not owned: it has to outlive the source and any close() still running.
    // With a null log, close() records nothing.
    ClosingSource(QString id, QString name, QStringList* closeLog = nullptr, QSet<QString> ops = {})
        : id_(std::move(id)), name_(std::move(name)), closeLog_(closeLog), ops_(std::move(ops))
    {}

    // Both switches are read when close() runs, so a test sets them before it removes the source
    // or closes the registry.
    bool slowClose = false;
    bool failClose = false;

    SourceInfo info() const override { return SourceInfo{id_, name_, QStringLiteral("1.0"), {}, {}}; }
    QSet<QString> ops() const override { return ops_; }

    QCoro::Task<Browse> home() override { co_return Browse{}; }
    QCoro::Task<SearchResult> search(QString, SearchKind, qint64 = 0) override { co_return SearchResult{}; }
    QCoro::Task<SearchResult> library(SearchKind, qint64) override { co_return SearchResult{}; }
    QCoro::Task<AlbumPage> album(QString) override { co_return AlbumPage{}; }
    QCoro::Task<ArtistPage> artist(QString) override { co_return ArtistPage{}; }
    QCoro::Task<Lyrics> lyrics(QString) override { co_return Lyrics{}; }
    QCoro::Task<AudioStream> stream(QString id) override
    {
        // The pause keeps the task suspended after the caller has got it back. id_ is read only
        // after the pause, so the source object must still exist when the task resumes;
        // streamSurvivesRemovalOfItsSource() relies on this.
        co_await QCoro::sleepFor(5ms);
        AudioStream stream;
        stream.url = QStringLiteral("https://media.example/") + id_ + u'/' + id;
        co_return stream;
    }

    QCoro::Task<void> close() override
    {
        // The sleep comes before the log line, so an entry in the log means that the wait is over,
        // not merely that close() was called.
        if (slowClose) co_await QCoro::sleepFor(20ms);
        if (closeLog_) *closeLog_ << QStringLiteral("closed ") + id_;
        // Thrown after the log line, so a failing close still shows up in the log and its place in
        // the order can be checked.
        if (failClose) throw SourceError(SourceErrorKind::failed, QStringLiteral("stuck"));
    }

private:
    QString id_;
    QString name_;
    QStringList* closeLog_;
    QSet<QString> ops_;
};

// Runs the task to its end and hands back a copy of the SourceError it threw. An exception of
// another type passes through to the test. A task that succeeds ends the whole test program,
// because qFatal() does not return; that is also why no return statement follows it.
template <typename T>
SourceError errorOf(QCoro::Task<T>&& task)
{
    try {
        waitTask(std::move(task));
    } catch (const SourceError& error) {
        return error;
    }
    qFatal("the task did not fail with a SourceError");
}

Track trackOf(QString source, QString id)
{
    Track track;
    track.source = std::move(source);
    track.id = std::move(id);
    return track;
}

}  // namespace

class TestSource : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. It puts the English table
    // back after the test that switches to German and Korean, so the English messages expected
    // elsewhere do not depend on the order of the tests.
    void init() { l10n::setL(l10n::l10nForTag(QStringLiteral("en"))); }

    void errorTextForms_data()
    {
        QTest::addColumn<SourceErrorKind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // Without a message the text is the kind alone in brackets; with one, a colon, a space and
        // the message follow. The rows cover both forms.
        QTest::newRow("signIn, no message") << SourceErrorKind::signIn << QString() << "SourceError(signIn)";
        QTest::newRow("signIn, message") << SourceErrorKind::signIn << "Log in first"
                                         << "SourceError(signIn): Log in first";
        QTest::newRow("unsupported") << SourceErrorKind::unsupported << "x"
                                     << "SourceError(unsupported): x";
        QTest::newRow("failed") << SourceErrorKind::failed << QString() << "SourceError(failed)";
        QTest::newRow("setup") << SourceErrorKind::setup << "two ids"
                               << "SourceError(setup): two ids";
        QTest::newRow("unavailable") << SourceErrorKind::unavailable << QString() << "SourceError(unavailable)";
    }

    void errorTextForms()
    {
        QFETCH(SourceErrorKind, kind);
        QFETCH(QString, message);
        QFETCH(QString, text);
        const SourceError error(kind, message);
        QCOMPARE(error.text(), text);
        // The method, the free function and the UTF-8 bytes of what() have to give the same text,
        // while message() stays the bare message without the kind.
        QCOMPARE(errorText(error), text);
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(error.message(), message);
    }

    void kindNames()
    {
        QCOMPARE(sourceErrorKindText(SourceErrorKind::signIn), QStringLiteral("SourceErrorKind.signIn"));
        QCOMPARE(sourceErrorKindFromName(QStringLiteral("unavailable")), SourceErrorKind::unavailable);
        // The lookup is case-sensitive: "SignIn" is not "signIn" and gives nullopt, not an
        // exception.
        QCOMPARE(sourceErrorKindFromName(QStringLiteral("SignIn")), std::nullopt);

        // The list must stand in the numeric order of SearchKind, since the loop casts the index
        // to the enum. For i = 2 the name is "artists", the text is "SearchKind.artists", and the
        // name leads back to the value 2.
        const QStringList names{"tracks", "albums", "artists", "playlists", "shows"};
        for (int i = 0; i < names.size(); ++i) {
            const auto kind = static_cast<SearchKind>(i);
            QCOMPARE(searchKindName(kind), names[i]);
            QCOMPARE(searchKindText(kind), "SearchKind." + names[i]);
            QCOMPARE(searchKindFromName(names[i]), kind);
        }
        QCOMPARE(searchKindFromName(QStringLiteral("songs")), std::nullopt);
    }

    void canFollowsOps()
    {
        // Only "home" is declared in the set of operations, so can() has to say no to "similar".
        ClosingSource source(QStringLiteral("demo"), QStringLiteral("Demo"), nullptr, {QStringLiteral("home")});
        QCOMPARE(source.id(), QStringLiteral("demo"));
        QVERIFY(source.can(QStringLiteral("home")));
        QVERIFY(!source.can(QStringLiteral("similar")));
    }

    void optionalOperationsFailThroughTheirTask()
    {
        ClosingSource source(QStringLiteral("demo"), QStringLiteral("Demo FM"));
        // Calling must not throw: the failure is inside the returned task.
        auto similar = source.similar(QStringLiteral("t1"));
        // errorOf() takes an rvalue, so the stored task is moved in and must not be used again.
        const SourceError error = errorOf(std::move(similar));
        QCOMPARE(error.kind(), SourceErrorKind::unsupported);
        QCOMPARE(error.message(), QStringLiteral("Demo FM does not support similar"));

        // Each default names its own operation.
        QCOMPARE(errorOf(source.signIn()).message(), QStringLiteral("Demo FM does not support signIn"));
        QCOMPARE(errorOf(source.account()).message(), QStringLiteral("Demo FM does not support account"));
        QCOMPARE(errorOf(source.addToPlaylist(QStringLiteral("p"), {QStringLiteral("t")})).message(),
                 QStringLiteral("Demo FM does not support addToPlaylist"));
        QCOMPARE(errorOf(source.menuAction(QStringLiteral("m"), Track{}, QString())).message(),
                 QStringLiteral("Demo FM does not support menuAction"));
        QCOMPARE(errorOf(source.postComment(QStringLiteral("t"), QStringLiteral("hi"), QString())).message(),
                 QStringLiteral("Demo FM does not support postComment"));
        // Compares the kind alone; the wording is already covered by the calls above.
        QCOMPARE(errorOf(source.likeComment(QStringLiteral("t"), QStringLiteral("c"), true)).kind(),
                 SourceErrorKind::unsupported);

        // The default close does nothing and succeeds.
        waitTask(static_cast<Source&>(source).close());
    }

    // Only the sentence around the operation is translated. The name of the source and the name of
    // the operation, such as "recent", stay as they are in each language.
    void unsupportedTextFollowsTheCallingThreadsTable()
    {
        ClosingSource source(QStringLiteral("demo"), QStringLiteral("Demo FM"));
        l10n::setL(l10n::l10nForTag(QStringLiteral("de")));
        QCOMPARE(errorOf(source.recent()).message(), QStringLiteral("Demo FM unterstützt recent nicht"));
        l10n::setL(l10n::l10nForTag(QStringLiteral("ko")));
        QCOMPARE(errorOf(source.like(QStringLiteral("t"), true)).message(),
                 QStringLiteral("Demo FM에서 like을(를) 지원하지 않습니다"));
    }

    // A second source with the same id is refused with a StateError, not a SourceError, and the
    // registry stays as it was.
    void addingATakenIdFailsAndKeepsTheFirst()
    {
        Sources sources;
        auto first = std::make_shared<ClosingSource>(QStringLiteral("x"), QStringLiteral("First"));
        auto second = std::make_shared<ClosingSource>(QStringLiteral("x"), QStringLiteral("Second"));
        sources.add(first);
        try {
            sources.add(second);
            // QFAIL leaves the test function, so the checks after the catch block run only when
            // add() has thrown.
            QFAIL("adding a taken id did not fail");
        } catch (const StateError& error) {
            QCOMPARE(error.message(), QStringLiteral("已有 id 为 x 的源"));
        }
        // Both sources have the id "x", so the pointers are compared: this shows that the first
        // object was kept and not replaced.
        QCOMPARE(sources.get(QStringLiteral("x")), first);
        QCOMPARE(sources.all().size(), 1);
    }

    void lookupKeepsRegistrationOrder()
    {
        Sources sources;
        // Deliberately not in alphabetical order: a container sorted by id would give "a", "b",
        // "local" and fail the comparison.
        const QStringList ids{"local", "b", "a"};
        for (const QString& id : ids) sources.add(std::make_shared<ClosingSource>(id, id.toUpper()));
        QStringList seen;
        for (const auto& source : sources.all()) seen << source->id();
        QCOMPARE(seen, ids);
        QCOMPARE(sources[QStringLiteral("b")]->info().name, QStringLiteral("B"));
        // Looking up an unknown id gives a null pointer and does not throw, unlike of().
        QCOMPARE(sources[QStringLiteral("missing")], nullptr);
    }

    void ofAnUnknownSourceFailsWithTheLocalizedText_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::newRow("unregistered") << "gone";
        // A track without a source id takes the same path as one with an unknown id; the message
        // then ends right after "Source not found: ".
        QTest::newRow("empty source") << "";
    }

    void ofAnUnknownSourceFailsWithTheLocalizedText()
    {
        QFETCH(QString, sourceId);
        Sources sources;
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("local"), QStringLiteral("Local")));
        try {
            // of() throws straight at the caller, so a plain try block catches it here without a
            // task.
            sources.of(trackOf(sourceId, QStringLiteral("t1")));
            QFAIL("of() did not fail");
        } catch (const SourceError& error) {
            QCOMPARE(error.kind(), SourceErrorKind::failed);
            QCOMPARE(error.message(), "Source not found: " + sourceId);
        }
        // stream() delivers the same failure through its task.
        auto task = sources.stream(trackOf(sourceId, QStringLiteral("t1")));
        const SourceError error = errorOf(std::move(task));
        QCOMPARE(error.kind(), SourceErrorKind::failed);
        QCOMPARE(error.message(), "Source not found: " + sourceId);
    }

    void streamAsksTheTracksSource()
    {
        Sources sources;
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("a"), QStringLiteral("A")));
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("b"), QStringLiteral("B")));
        const AudioStream stream = waitTask(sources.stream(trackOf(QStringLiteral("b"), QStringLiteral("t7"))));
        QCOMPARE(stream.url, QStringLiteral("https://media.example/b/t7"));
    }

    // The test keeps no pointer to the source, so after remove() the running stream must itself
    // keep the object alive. QCoro tasks start when called, so stream() is already in its 5 ms
    // sleep when the entry is removed, and it reads id_ only afterwards.
    void streamSurvivesRemovalOfItsSource()
    {
        Sources sources;
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("a"), QStringLiteral("A")));
        auto pending = sources.stream(trackOf(QStringLiteral("a"), QStringLiteral("t1")));
        waitTask(sources.remove(QStringLiteral("a")));
        QCOMPARE(waitTask(std::move(pending)).url, QStringLiteral("https://media.example/a/t1"));
    }

    void removeClosesTheSource()
    {
        QStringList log;
        Sources sources;
        auto slow = std::make_shared<ClosingSource>(QStringLiteral("a"), QStringLiteral("A"), &log);
        // The slow close opens a gap in which the entry is already gone but the log is still
        // empty; the two checks after remove() look into that gap.
        slow->slowClose = true;
        sources.add(slow);
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("b"), QStringLiteral("B"), &log));

        auto removal = sources.remove(QStringLiteral("a"));
        // The entry goes at once; the task completes after close().
        QCOMPARE(sources.get(QStringLiteral("a")), nullptr);
        QVERIFY(log.isEmpty());
        waitTask(std::move(removal));
        QCOMPARE(log, QStringList{"closed a"});

        // Removing an unknown id completes without an error and closes nothing: the log keeps its
        // one line and "b" stays registered.
        waitTask(sources.remove(QStringLiteral("unknown")));
        QCOMPARE(log, QStringList{"closed a"});
        QCOMPARE(sources.all().size(), 1);
    }

    void closeAllClosesInRegistrationOrder()
    {
        QStringList log;
        Sources sources;
        for (const QString& id : {QStringLiteral("local"), QStringLiteral("z"), QStringLiteral("m")}) {
            auto source = std::make_shared<ClosingSource>(id, id, &log);
            source->slowClose = id == u"local";  // a slow first close must not let the others overtake it
            sources.add(source);
        }
        // The closes run one after another. If they ran side by side, "local" with its 20 ms sleep
        // would be logged last.
        waitTask(sources.closeAll());
        QCOMPARE(log, (QStringList{"closed local", "closed z", "closed m"}));
        QVERIFY(sources.all().isEmpty());

        waitTask(sources.closeAll());  // empty registry: completes at once
        QCOMPARE(log.size(), 3);
    }

    // A failing close must not stop the ones after it. The error becomes a warning, and the task
    // of closeAll() itself ends without an exception.
    void closeAllGoesOnAfterAFailedClose()
    {
        QStringList log;
        Sources sources;
        auto broken = std::make_shared<ClosingSource>(QStringLiteral("a"), QStringLiteral("A"), &log);
        broken->failClose = true;
        sources.add(broken);
        sources.add(std::make_shared<ClosingSource>(QStringLiteral("b"), QStringLiteral("B"), &log));
        // Has to be set before closeAll() runs. Qt Test compares the whole text and fails the test
        // if the warning never comes, so this line also checks the wording.
        QTest::ignoreMessage(QtWarningMsg, "sources: close a: SourceError(failed): stuck");
        waitTask(sources.closeAll());
        QCOMPARE(log, (QStringList{"closed a", "closed b"}));
        QVERIFY(sources.all().isEmpty());
    }

    void closeAllOutlivesItsRegistry()
    {
        // Declared before the registry because both sources write to it through a bare pointer,
        // even after the registry is gone.
        QStringList log;
        auto sources = std::make_unique<Sources>();
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
            auto source = std::make_shared<ClosingSource>(id, id, &log);
            // Both closes sleep, so neither can have finished when the registry is destroyed
            // below.
            source->slowClose = true;
            sources->add(source);
        }
        QCoro::Task<void> closing = sources->closeAll();
        QVERIFY(sources->all().isEmpty());  // emptied before the first close completes
        sources.reset();                    // the owner goes away while the closes run
        // From here the task may not touch the Sources object any more; it has to own the list of
        // sources it still closes.
        waitTask(std::move(closing));
        QCOMPARE(log, (QStringList{"closed a", "closed b"}));
    }
};

// Sets up a QCoreApplication, which the timers behind sleepFor() need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestSource)
#include "tst_source.moc"
